// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a Qt program (LD_PRELOAD), ends it as soon as its first window has been painted,
// so that the time from exec to exit is the time to the first paint. The program's own code is
// not changed; the same library ends the reference program.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <unistd.h>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: the painting in progress, and its transfer to the screen, finish first.
            QMetaObject::invokeMethod(
                qApp, [] { ::_exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(receiver, event);
    }

private:
    bool m_seen = false;
};

void watchForFirstPaint()
{
    qApp->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)
