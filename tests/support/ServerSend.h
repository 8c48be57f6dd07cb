// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One attempt put on the server as a pupil's computer sends it, for the tests that need it there:
// a round of its own on a connection of its own, so a copy already there is left as it is. Throws
// an Exception with the server's words when the server fails or refuses the attempt.

#include "core/results/ServerWriter.h"
#include "core/runtime/Failures.h"

#include <QString>

inline void sendToServer(const QString& conninfo, const results::Attempt& attempt)
{
    const results::RoundResult round = results::ServerWriter(conninfo).send({attempt});
    if (!round.failure.isEmpty())
        throw Exception(round.failure);
    if (!round.refused.empty())
        throw Exception(QStringLiteral("the server refused the attempt: ") + round.refused.front().reason);
}
