// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attempts on their way to the school's server. They wait in the local SQLite store, marked
// pending, so that an attempt is never only in memory once it has ended, and each is forgotten
// there only after the server has committed it. One the server refuses for what it holds is
// set aside in quarantine with the server's reason, so that it does not hold back the rest.

#include "core/results/Attempt.h"

#include <QString>
#include <QUuid>
#include <vector>

namespace results {

class LocalStore;
class SendStop;

struct SendSummary
{
    int sent = 0;
    int quarantined = 0; // in this round
};

class Outbox
{
public:
    explicit Outbox(LocalStore& store) : m_store(store) {}

    void add(const Attempt& attempt);
    // Several at once, in one transaction: all or none.
    void add(const std::vector<Attempt>& attempts);
    // Pending and not in quarantine, oldest first.
    std::vector<Attempt> pending();
    int pendingCount();
    int quarantineCount();
    // Forgets a pending attempt once the server has it; a judge's attempt is kept instead.
    void forget(const QUuid& id);
    // Sends every pending attempt, oldest first, a transaction for each few dozen on the server
    // and one here for the round. A server that cannot be reached or fails as a whole leaves the
    // rest pending: that is noted in the local store and thrown (an Unreachable). `stop` ends
    // the round early.
    SendSummary send(const QString& conninfo, const SendStop* stop = nullptr);

private:
    LocalStore& m_store;
};

} // namespace results
