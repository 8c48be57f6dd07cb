// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's keeper: its own SQLite store, in the schema "quiz-results --database" reads.

#include "core/judge/Exam.h"
#include "core/results/LocalStore.h"

namespace judge {

class StoreKeeper final : public Keeper
{
public:
    explicit StoreKeeper(const QString& file) : m_store(file) {}
    void record(const results::Attempt& attempt) override { m_store.keep(attempt); }
    int taken(const QString& login, const QString& testSha256) override
    {
        return m_store.attemptsOn(login, testSha256);
    }
    int granted(const QString& login, const QString& testSha256) override
    {
        return m_store.grantsOn(login, testSha256);
    }
    results::LocalStore& store() { return m_store; }

private:
    results::LocalStore m_store;
};

} // namespace judge
