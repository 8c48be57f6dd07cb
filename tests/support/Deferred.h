// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for the calls the program has put off (QTimer::singleShot with a delay): for a test
// that looks at a state the program may still change by such a call, rather than a guessed time.
// Qt keeps each pending single shot as a child of the thread's event dispatcher until it has run.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

// Until the single shots pending now have run (or gone with their receiver), up to `ms`, and
// what they asked of the window system (an activation...) has been delivered.
inline bool waitForPutOffCalls(int ms = 5000)
{
    QList<QPointer<QObject>> pending;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        for (QObject* child : dispatcher->children()) {
            if (child->inherits("QSingleShotTimer"))
                pending << child;
        }
    }
    const bool ran = QTest::qWaitFor(
        [&] {
            for (const QPointer<QObject>& p : pending) {
                if (p)
                    return false;
            }
            return true;
        },
        ms);
    // The window system's events a call raised wait in its own queue, delivered at the next turn.
    QCoreApplication::processEvents();
    return ran;
}
