// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outbox's connection to the school's server: libpq itself rather than Qt SQL, so that
// every wait is bounded and can be cut short when the program ends, the statements are prepared
// once per connection, and a round of attempts goes in a pipeline instead of a round trip per
// row.

#include "core/results/Attempt.h"
#include "core/runtime/Failures.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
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

// Asked for by whoever ends the program, from any thread: a send stops between attempts, and a
// wait for the server is cut short.
class SendStop
{
public:
    SendStop();
    ~SendStop();
    SendStop(const SendStop&) = delete;
    SendStop& operator=(const SendStop&) = delete;

    void request() noexcept;
    bool requested() const noexcept { return m_requested.load(); }
    // Readable once requested.
    int fd() const noexcept { return m_fd; }
    std::chrono::steady_clock::time_point requestedAt() const noexcept;

private:
    int m_fd = -1;
    std::atomic<bool> m_requested{false};
    std::atomic<std::chrono::steady_clock::rep> m_at{0};
};

// The connection string's options with the timeouts this program needs added where the string
// does not set them: connect_timeout, TCP keep-alives, tcp_user_timeout and the server's
// statement_timeout. Throws an Exception naming the fault when libpq cannot parse the string.
std::vector<std::pair<QByteArray, QByteArray>> connectionOptions(const QString& conninfo);
// The same written back as a key/value string, for Qt SQL.
QString connectionString(const QString& conninfo);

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

class ServerLink
{
public:
    // Connects; throws Unreachable when it cannot within connect_timeout, or within a short
    // grace once `stop` is requested.
    explicit ServerLink(const QString& conninfo, const SendStop* stop = nullptr);
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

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
