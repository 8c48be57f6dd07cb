// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/OutboxSender.h"

#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/ServerWriter.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QSet>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <thread>

namespace results {
namespace {

using namespace std::chrono_literals;

// The pause doubles from here while something stays in memory: 100, 200, 400, 800, 1600, 3200,
// then 5000 ms.
constexpr auto kFirstPause = 100ms;
constexpr auto kLongestPause = 5s;
// The thread's writes wait longer for other programs holding the file than the window's.
constexpr auto kLockWait = 2s;
// Once the program is ending, what is still held because other programs hold the file (the many
// programs of a room ending at once) is tried for this long before it is lost.
constexpr auto kHeldAtEnd = 10s;

void warn(const char* what, const QString& file, const QString& why)
{
    qWarning("quiz: %s %s: %s", what, qPrintable(file), qPrintable(why));
}

// The local store, a damaged file moved aside and replaced by a fresh one.
std::unique_ptr<LocalStore> openStore(const QString& file, QStringList& notes)
{
    try {
        return std::make_unique<LocalStore>(file, kLockWait);
    } catch (const DamagedDatabase& e) {
        // The second opening happens even when nothing was moved, since another writer may already
        // have replaced the file. If it throws as well, the error goes to round(), which still has
        // the message in `notes` and puts it back for later.
        const QString aside = LocalStore::recover(file, e.message());
        if (!aside.isEmpty())
            notes << aside;
        return std::make_unique<LocalStore>(file, kLockWait);
    }
}

} // namespace

// The thread may enter run() before this constructor returns, so every member it uses has to be
// declared ahead of m_thread: members are built in the order of their declaration, not of this
// list.
OutboxSender::OutboxSender(QString localFile, QString conninfo, RetryPlan retry)
    : m_localFile(std::move(localFile)), m_conninfo(std::move(conninfo)), m_retry(retry),
      m_thread([this] { run(); })
{
}

void OutboxSender::setConninfo(QString conninfo)
{
    {
        std::lock_guard lock(m_mutex);
        m_conninfo = std::move(conninfo);
        // The failures belonged to the previous address, so the pause starts from the plan's
        // shortest again. A round already under way goes on with the address it copied; the
        // request brings another with the new one.
        m_failedRounds = 0;
        m_requested = true;
    }
    m_wake.notify_all();
}

// Called with m_mutex held. Up to `patience` failed rounds the pause stays at `every`, then it
// doubles for each further one up to `longest`. With every 10 s, patience 3 and longest 60 s, 3
// failures give 10 s, 4 give 20 s, 5 give 40 s and 6 give 60 s.
std::chrono::milliseconds OutboxSender::retryPause() const
{
    auto pause = m_retry.every;
    for (int i = m_retry.patience; i < m_failedRounds && pause < m_retry.longest; ++i)
        pause = std::min<std::chrono::milliseconds>(pause * 2, m_retry.longest);
    return pause;
}

OutboxSender::~OutboxSender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Lets a send in progress end early; otherwise the join below would wait for the whole of it.
    m_stop.request();
    m_wake.notify_all();
    m_thread.join();
}

void OutboxSender::request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

void OutboxSender::hold(Attempt attempt)
{
    {
        std::lock_guard lock(m_mutex);
        m_held.push_back(std::move(attempt));
        // The idle wait in run() looks at this flag and not at m_held, so without it the attempt
        // would lie there until something else woke the thread.
        m_requested = true;
    }
    m_wake.notify_all();
}

void OutboxSender::note(QString message)
{
    {
        std::lock_guard lock(m_mutex);
        m_notes << std::move(message);
        m_requested = true;
    }
    m_wake.notify_all();
}

int OutboxSender::held()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_held.size());
}

void OutboxSender::waitIdle()
{
    std::unique_lock lock(m_mutex);
    // m_busy covers the time when round() has taken the attempts out of m_held and the list only
    // looks empty. Idle means that nothing waits in memory; attempts may still be pending in the
    // store.
    m_wake.wait(lock, [this] { return m_stopping || (!m_requested && !m_busy && m_held.empty()); });
}

void OutboxSender::run()
{
    std::unique_lock lock(m_mutex);
    auto pause = std::chrono::milliseconds(kFirstPause);
    bool serverToo = true; // after the last round, only the local store is tried again
    for (;;) {
        if (m_held.empty() && m_notes.empty()) {
            pause = kFirstPause;
            // What the server did not take is tried again on the plan's clock, or a request's.
            if (m_retryDue && m_retry.every.count() > 0)
                m_wake.wait_for(lock, retryPause(), [this] { return m_requested || m_stopping; });
            else
                m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        } else {
            // A file locked by other programs, or a full disk, may come back: try again later.
            m_wake.wait_for(lock, pause, [this] { return m_stopping; });
            // New requests do not cut this wait short, only stopping does. The pause goes back to
            // the first one when memory is empty again.
            pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
        }
        // Read before the lock is released: a stop that arrives during the round does not make
        // that round the last, so what was added meanwhile still gets one.
        const bool last = m_stopping;
        if (last && !m_requested && m_held.empty() && m_notes.empty())
            return;
        // Cleared before the round, not after it, so that a request made while it runs brings
        // another.
        m_requested = false;
        m_busy = true;
        lock.unlock();
        const Outcome outcome = round(serverToo);
        lock.lock();
        m_retryDue = outcome.pendingLeft;
        m_failedRounds = outcome.failed ? m_failedRounds + 1 : 0;
        m_busy = false;
        m_wake.notify_all();
        if (last) {
            if (!m_held.empty() && m_fileLocked &&
                std::chrono::steady_clock::now() < m_stop.requestedAt() + kHeldAtEnd) {
                serverToo = false;
                lock.unlock();
                // The timed wait at the top returns at once when stopping, so without this sleep
                // the loop would spin on the locked file.
                std::this_thread::sleep_for(kFirstPause);
                lock.lock();
                continue;
            }
            for (const Attempt& a : m_held)
                qWarning("quiz: an attempt was lost: neither the local store %s nor the server took it "
                         "before the program ended (%s, started %s)",
                         qPrintable(m_localFile), qPrintable(a.accountName()),
                         qPrintable(isoTime(a.started)));
            return;
        }
    }
}

// Takes everything held out under the lock, works without it so that hold() does not wait for disk
// or network, and puts back what nobody took.
OutboxSender::Outcome OutboxSender::round(bool serverToo)
{
    std::vector<Attempt> held;
    QStringList notes;
    QString conninfo;
    Outcome outcome;
    {
        std::lock_guard lock(m_mutex);
        held.swap(m_held);
        notes.swap(m_notes);
        conninfo = m_conninfo;
    }
    std::unique_ptr<LocalStore> local;
    bool locked = false;
    try {
        local = openStore(m_localFile, notes);
        while (!notes.isEmpty()) {
            // A note is dropped only once it is written; if this throws, it and those after it are
            // put back at the end.
            local->noteFailure(notes.front());
            notes.pop_front();
        }
        // In one transaction: one wait for the file and one sync, however many are held.
        if (conninfo.isEmpty())
            local->keep(held);
        else
            Outbox(*local).add(held);
        // Reached only after the transaction succeeded. An empty `held` is also what skips the
        // direct send below, so an attempt is not sent from memory and from the outbox in the same
        // round.
        held.clear();
    } catch (const FileLocked& e) {
        locked = true;
        warn("the attempts wait in memory; cannot write", m_localFile, e.message());
    } catch (const std::exception& e) {
        warn("the attempts wait in memory; cannot write", m_localFile, QString::fromUtf8(e.what()));
    }
    if (!held.empty() && !conninfo.isEmpty() && serverToo) {
        // Straight to the server, since the local store does not take them.
        try {
            const RoundResult round = ServerWriter(conninfo, &m_stop).send(held);
            const QSet<QUuid> sent(round.sent.begin(), round.sent.end());
            // Only what the server took leaves memory. Refused attempts stay held, so that the
            // local store can still take them in a later round.
            held.erase(std::remove_if(held.begin(), held.end(),
                                      [&](const Attempt& a) { return sent.contains(a.id); }),
                       held.end());
            for (const Refusal& r : round.refused)
                warn("the results server refused an attempt held for", m_localFile, r.reason);
            if (!round.failure.isEmpty())
                outcome.failed = true;
            if (!round.failure.isEmpty())
                warn("the attempts wait in memory; the server did not take all those held for", m_localFile,
                     round.failure);
        } catch (const std::exception& e) {
            outcome.failed = true;
            warn("the attempts wait in memory; the server did not take those held for", m_localFile,
                 QString::fromUtf8(e.what()));
        }
    }
    // `local` is null when the file could not be opened. When it opened but the write failed,
    // attempts already pending in it are still sent.
    if (local && !conninfo.isEmpty() && serverToo) {
        try {
            Outbox(*local).send(conninfo, &m_stop);
        } catch (const std::exception& e) {
            outcome.failed = true;
            warn("results stay pending in", m_localFile, QString::fromUtf8(e.what()));
        }
        try {
            outcome.pendingLeft = Outbox(*local).pendingCount() > 0;
        } catch (const std::exception&) {
            // When the count cannot be read, attempts are assumed to be left, so that run() keeps
            // retrying.
            outcome.pendingLeft = true;
        }
    }
    std::lock_guard lock(m_mutex);
    m_fileLocked = locked;
    // Put in front, because hold() may have added newer attempts during the round; this keeps them
    // in the order they came.
    m_held.insert(m_held.begin(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
    m_notes = notes + m_notes;
    return outcome;
}

} // namespace results
