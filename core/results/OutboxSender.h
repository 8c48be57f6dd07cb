// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outbox's own thread: sends the pending attempts of one local store, a round at a time, so
// that the quiz window never waits for the network.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace results {

// A request during a round gives one more round after it.
class OutboxSender
{
public:
    OutboxSender(QString localFile, QString conninfo);
    ~OutboxSender(); // finishes a round asked for, then stops
    void request();
    // Until no round is running or asked for (tests and benchmarks).
    void waitIdle();

private:
    void run();

    QString m_localFile;
    QString m_conninfo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace results
