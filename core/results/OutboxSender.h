// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recorder's own thread: sends the pending attempts of one local store, a round at a time, so
// that the quiz window never waits for the network; and keeps trying, with growing pauses, what
// the window could not write to the local store at once (a locked, full or damaged file): such
// attempts are held in memory, and sent straight to the server when one is configured, until
// they are kept or the program ends.

#include "core/results/Attempt.h"
#include "core/results/SendStop.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace results {

class LocalStore;

// How a sender that keeps a store for long (the judge) tries again what stays pending: every
// `every` while any are, the pause doubling after `patience` failed rounds in a row up to
// `longest`. A zero `every` waits for the next request instead.
struct RetryPlan
{
    std::chrono::milliseconds every{0};
    std::chrono::milliseconds longest{0};
    int patience = 3;
};

// A request during a round gives one more round after it.
class OutboxSender
{
public:
    // An empty `conninfo` sends nothing: the thread only keeps what is held.
    OutboxSender(QString localFile, QString conninfo, RetryPlan retry = {});
    // Stops between attempts; waits a few seconds at most for the server, whatever it does, and
    // ten at most for a local file that other programs hold.
    ~OutboxSender();
    void request();
    // Used from the next round on; empty: nothing is sent until another is given.
    void setConninfo(QString conninfo);
    // An attempt the local store did not take; kept trying in the background.
    void hold(Attempt attempt);
    // A failure the local store could not note; noted once it can.
    void note(QString message);
    // Until no round is running or asked for, and nothing is held (tests and benchmarks; with a
    // store that never comes back, until the program ends).
    void waitIdle();
    int held();

private:
    void run();
    // Whether attempts were left pending, and whether the server failed.
    struct Outcome
    {
        bool pendingLeft = false;
        bool failed = false;
    };
    Outcome round(bool serverToo);
    std::chrono::milliseconds retryPause() const;

    QString m_localFile;
    QString m_conninfo;
    RetryPlan m_retry;
    bool m_retryDue = false; // pending attempts left by the last round
    int m_failedRounds = 0;
    SendStop m_stop;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Attempt> m_held;
    QStringList m_notes;
    bool m_requested = false;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_fileLocked = false; // the last round found the local file held by other programs
    std::thread m_thread;
};

} // namespace results
