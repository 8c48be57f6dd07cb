// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attempts on their way to the school's server. They wait in the local SQLite store, marked
// pending, so that an attempt is never only in memory once it has ended, and each is forgotten
// there only after the server has committed it.

#include "core/results/Attempt.h"

#include <QString>
#include <QUuid>
#include <vector>

namespace results {

class LocalStore;

class Outbox
{
public:
    explicit Outbox(LocalStore& store) : m_store(store) {}

    void add(const Attempt& attempt);
    std::vector<Attempt> pending();
    int pendingCount();
    // Forgets a pending attempt once the server has it; a judge's attempt is kept instead.
    void forget(const QUuid& id);
    // Sends every pending attempt, oldest first. Returns how many were sent; a failure is noted
    // in the local store and thrown.
    int send(const QString& conninfo);

private:
    LocalStore& m_store;
};

} // namespace results
