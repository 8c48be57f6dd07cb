// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for a line of the program's log (its qWarning and the like), which a thread of the
// program may write: for a test that must act only once the program has reached a step it says
// nothing else about. What is logged still goes where it went before. Make it before the objects
// whose threads log, so that it outlives them.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

class LogWatch
{
public:
    LogWatch()
    {
        s_watch = this;
        m_previous = qInstallMessageHandler(&LogWatch::handle);
    }
    ~LogWatch()
    {
        qInstallMessageHandler(m_previous);
        s_watch = nullptr;
    }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // Until a line containing `part` has been logged (since this was made), up to `bound`.
    bool waitFor(const QString& part, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_mutex);
        return m_logged.wait_for(lock, bound, [&] { return !m_lines.filter(part).isEmpty(); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogWatch* watch = s_watch;
        if (!watch)
            return;
        {
            std::lock_guard lock(watch->m_mutex);
            watch->m_lines << message;
        }
        watch->m_logged.notify_all();
        if (watch->m_previous) {
            watch->m_previous(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        }
    }

    static inline std::atomic<LogWatch*> s_watch = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_logged;
    QStringList m_lines;
};
