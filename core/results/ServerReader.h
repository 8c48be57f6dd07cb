// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What reads the attempts back from the school's PostgreSQL database (schema and roles in sql/),
// for the teachers. Pupils' computers only add attempts, through ServerWriter.

#include "core/results/Attempt.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace results {

class ServerReader
{
public:
    // Connects with a libpq connection string; throws an Exception when the server cannot be
    // reached or refuses. A string without connect_timeout waits 5 seconds at most.
    explicit ServerReader(const QString& conninfo);
    ~ServerReader();
    ServerReader(const ServerReader&) = delete;
    ServerReader& operator=(const ServerReader&) = delete;

    // Needs the teachers' role.
    std::vector<Attempt> attempts();
    // The same, by start, read as it is gone over; the source must not outlive the store.
    std::unique_ptr<AttemptSource> attemptSource();
    // How many that source goes over.
    int attemptCount();
    // One of them with its answers; none when it is not there.
    std::optional<Attempt> attempt(const QUuid& id);

private:
    QString m_connection;
};

} // namespace results
