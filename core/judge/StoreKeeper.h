// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's keeper: its own SQLite store, in the schema "quiz-results --database" reads, with
// the running attempts beside the ended ones. When the settings name the school's server, each
// ended attempt also waits in the store's outbox and is sent from a thread of its own, with the
// judge's own credentials (PGPASSFILE, which only the judge's account may read); once sent it
// stays in the store, kept. Attempts kept while no server was named are sent once one is.

#include "core/judge/AttemptTable.h"
#include "core/results/LocalStore.h"
#include "core/results/OutboxSender.h"
#include "core/results/RunningAttempts.h"
#include "core/results/SqlRows.h"

#include <memory>

namespace judge {

class StoreKeeper final : public Keeper
{
public:
    // A store that is not a database of this program's is set aside whole (FILE.damaged-DATE,
    // named in the log and by `quiz-results status`), never written over, and a new one begun.
    explicit StoreKeeper(const QString& file, const QString& serverConninfo = QString(),
                         results::RetryPlan retry = {})
        : m_file(file), m_retry(retry), m_storeHeld(open(file)), m_store(*m_storeHeld), m_running(m_store)
    {
        setServer(serverConninfo);
    }
    // The server the next sending goes to; empty: none, and ended attempts are kept here alone.
    // Throws when the store cannot put the unsent ones in its outbox.
    void setServer(const QString& conninfo)
    {
        m_conninfo = conninfo;
        if (conninfo.isEmpty()) {
            if (m_sender)
                m_sender->setConninfo(QString());
            return;
        }
        m_store.queueUnsent();
        if (m_sender)
            m_sender->setConninfo(conninfo);
        else
            m_sender = std::make_unique<results::OutboxSender>(m_file, conninfo, m_retry);
        m_sender->request(); // what an earlier run, or a time without a server, left unsent
    }
    int taken(const QString& login, const QString& testSha256) override
    {
        return m_store.attemptsOn(login, testSha256) + m_running.countOn(login, testSha256);
    }
    int granted(const QString& login, const QString& testSha256) override
    {
        return m_store.grantsOn(login, testSha256);
    }
    void grant(const QString& login, const QString& testSha256, const QString& by) override
    {
        m_store.grant(login, testSha256, by);
    }
    void begin(const results::RunningAttempt& attempt) override { m_running.begin(attempt); }
    void judged(const QUuid& id, const std::vector<exam::Judgement>& steps, qint64 seenMs) override
    {
        m_running.judged(id, steps, seenMs);
    }
    void finish(const results::Attempt& attempt) override
    {
        const bool toServer = !m_conninfo.isEmpty();
        m_running.finish(attempt, toServer ? QStringLiteral("pending") : QStringLiteral("kept"));
        if (toServer)
            m_sender->request();
    }
    std::vector<results::RunningAttempt> running() override { return m_running.all(); }

    results::LocalStore& store() { return m_store; }
    // Until the sending asked for is done (tests).
    void waitForSending()
    {
        if (m_sender)
            m_sender->waitIdle();
    }

private:
    static std::unique_ptr<results::LocalStore> open(const QString& file)
    {
        try {
            return std::make_unique<results::LocalStore>(file);
        } catch (const results::DamagedDatabase& e) {
            const QString message = results::LocalStore::recover(file, e.message());
            auto fresh = std::make_unique<results::LocalStore>(file);
            if (!message.isEmpty())
                fresh->noteFailure(message);
            return fresh;
        }
    }

    QString m_file;
    QString m_conninfo;
    results::RetryPlan m_retry;
    std::unique_ptr<results::LocalStore> m_storeHeld;
    results::LocalStore& m_store;
    results::RunningAttempts m_running;
    std::unique_ptr<results::OutboxSender> m_sender;
};

} // namespace judge
