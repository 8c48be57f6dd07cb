// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The school's PostgreSQL database (schema and roles in sql/). Pupils' computers only add
// attempts; an attempt sent twice is kept once, since its id is the key and the insert skips a
// conflict, which needs no right to read. Teachers read them back.

#include "core/results/Attempt.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace results {

class ServerStore
{
public:
    // Connects with a libpq connection string; throws an Exception when the server cannot be
    // reached or refuses. A string without connect_timeout waits 5 seconds at most.
    explicit ServerStore(const QString& conninfo);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    // One transaction, on a connection of its own; a copy already there is left as it is.
    void send(const Attempt& attempt);
    // Needs the teachers' role.
    std::vector<Attempt> attempts();
    // The same, by start, read as it is gone over; the source must not outlive the store.
    std::unique_ptr<AttemptSource> attemptSource();
    // How many that source goes over.
    int attemptCount();
    // One of them with its answers; none when it is not there.
    std::optional<Attempt> attempt(const QUuid& id);

private:
    QString m_conninfo;
    QString m_connection;
};

} // namespace results
