// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's keeper: its own SQLite store, in the schema "quiz-results --database" reads. When
// the settings name the school's server, each attempt also waits in the store's outbox and is
// sent from a thread of its own, with the judge's own credentials (PGPASSFILE, which only the
// judge's account may read); once sent it stays in the store, kept.

#include "core/judge/Exam.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/OutboxSender.h"

#include <memory>

namespace judge {

class StoreKeeper final : public Keeper
{
public:
    explicit StoreKeeper(const QString& file, const QString& serverConninfo = QString()) : m_store(file)
    {
        if (!serverConninfo.isEmpty()) {
            m_sender = std::make_unique<results::OutboxSender>(file, serverConninfo);
            m_sender->request(); // what an earlier run left unsent
        }
    }
    void record(const results::Attempt& attempt) override
    {
        if (!m_sender) {
            m_store.keep(attempt);
            return;
        }
        results::Outbox(m_store).add(attempt);
        m_sender->request();
    }
    int taken(const QString& login, const QString& testSha256) override
    {
        return m_store.attemptsOn(login, testSha256);
    }
    int granted(const QString& login, const QString& testSha256) override
    {
        return m_store.grantsOn(login, testSha256);
    }
    results::LocalStore& store() { return m_store; }
    // Until the sending asked for is done (tests).
    void waitForSending()
    {
        if (m_sender)
            m_sender->waitIdle();
    }

private:
    results::LocalStore m_store;
    std::unique_ptr<results::OutboxSender> m_sender;
};

} // namespace judge
