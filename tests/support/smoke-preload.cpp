// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the installed program by scripts/package-test.sh (LD_PRELOAD), never built into
// it. It reports the first paint of a top-level window (its object name, title and native window
// id) on standard error, then asks the application to quit, so that the program ends through its
// own exit path and exit code. With SMOKE_HOLD set it quits only when a line arrives on standard
// input (so the script can look at the window meanwhile). At the quit it writes every file mapped
// into the process to the file named by SMOKE_MAPS.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void writeMaps()
{
    const QString to = qEnvironmentVariable("SMOKE_MAPS");
    if (to.isEmpty())
        return;
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile out(to);
    if (maps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(maps.readAll());
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !window->isVisible())
            return false;
        m_seen = true;
        std::fprintf(stderr, "smoke: painted %s \"%s\" window 0x%llx\n", qPrintable(window->objectName()),
                     qPrintable(window->windowTitle()), static_cast<unsigned long long>(window->winId()));
        std::fflush(stderr);
        if (qEnvironmentVariableIsSet("SMOKE_HOLD")) {
            auto* input = new QSocketNotifier(0, QSocketNotifier::Read, this);
            connect(input, &QSocketNotifier::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        } else {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchApplication()
{
    qApp->installEventFilter(new FirstPaint);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &writeMaps);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchApplication)
