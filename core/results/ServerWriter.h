// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What writes attempts to the school's server (the outbox's connection; ServerReader reads them
// back): libpq itself rather than Qt SQL, so that every wait is bounded and can be cut short when
// the program ends, the statements are prepared once per connection, and a round of attempts goes
// in a pipeline instead of a round trip per row.

#include "core/results/Attempt.h"
#include "core/results/SendStop.h"
#include "core/runtime/Failures.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <chrono>
#include <optional>
#include <vector>

struct pg_conn;

namespace results {

// The server could not be reached, stopped answering or failed as a whole: the attempts stay
// pending and are tried again later, in order.
class Unreachable : public Exception
{
public:
    using Exception::Exception;
};

struct Refusal
{
    QUuid id;
    QString reason;
};

struct RoundResult
{
    std::vector<QUuid> sent; // committed on the server
    std::vector<Refusal> refused;
    // Why the round ended before its last attempt: the server could not be reached, stopped
    // answering or failed as a whole (an Unreachable's message); empty when it did not.
    QString failure;
};

class ServerWriter
{
public:
    // Connects; throws Unreachable when it cannot within connect_timeout, or within a short
    // grace once `stop` is requested.
    explicit ServerWriter(const QString& conninfo, const SendStop* stop = nullptr);
    ~ServerWriter();
    ServerWriter(const ServerWriter&) = delete;
    ServerWriter& operator=(const ServerWriter&) = delete;

    // Sends the attempts, in order, a transaction for each few dozen, each attempt under its own
    // savepoint: one the server refuses for what it holds is rolled back alone and returned with
    // the server's reason, and the rest commit. A stop ends the round between attempts soon
    // after. When the server fails as a whole, the round ends there with what was committed
    // before, and the failure.
    RoundResult send(const std::vector<Attempt>& attempts);

private:
    // Until the socket is ready for `events` (poll's); throws Unreachable at `deadline`, or a
    // short grace after a stop.
    short wait(short events, std::chrono::steady_clock::time_point deadline);
    void flush();
    struct Result;
    Result next();
    void queue(const char* statement, const std::vector<std::optional<QByteArray>>& params = {},
               bool prepared = false);
    void sync();
    [[noreturn]] void lost(const QString& what);
    // One transaction of attempts [from, to); returns where the next begins.
    size_t sendWindow(const std::vector<Attempt>& attempts, size_t from, size_t to, RoundResult& out);
    void expectOk(const char* what);
    void expectSync();
    void expectCommit();

    pg_conn* m_conn = nullptr;
    const SendStop* m_stop;
    std::chrono::milliseconds m_answerWait;
};

} // namespace results
