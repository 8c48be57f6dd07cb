// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ServerWriter.h"

#include "core/results/AttemptParams.h"
#include "core/results/ServerOptions.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>

namespace results {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// After a stop, new attempts are sent for this long, and the server is waited for no longer
// than the grace: the program's end waits no more than that for the server.
constexpr auto kStopNewWork = 1s;
constexpr auto kStopGrace = 3s;
// Attempts sent in one transaction, before their answers are read: enough to keep the line
// full, and few enough savepoints that the server keeps them all in shared memory (past 64 in
// one transaction, every other session's snapshots get slower).
constexpr size_t kWindow = 32;
// The longest the server may be silent on a live connection, and its own limit per statement.
constexpr auto kAnswerWait = 30s;
// The session's settings, in one statement. The server's checks of each row look an attempt up
// by its id; were the tables analysed while nearly empty (a new school year, a bulk delete), the
// plans this session caches would read the whole table for each lookup for as long as the
// connection lives, and a judge's connection lives for days. This session only inserts, so a
// full scan is never the better plan for it.
const char* const kSessionSettings =
    "SELECT set_config('statement_timeout', '20000', false), set_config('enable_seqscan', 'off', false)";

// What the server says about the attempt itself (its data, its constraints, a trigger's
// refusal), as against the server, the connection or the schema failing for every attempt.
bool refusesTheAttempt(const QByteArray& sqlstate)
{
    return sqlstate.startsWith("22") || sqlstate.startsWith("23") || sqlstate == "P0001";
}

} // namespace

struct ServerWriter::Result
{
    std::unique_ptr<PGresult, void (*)(PGresult*)> result{nullptr, PQclear};
    ExecStatusType status = PGRES_FATAL_ERROR;

    bool ok() const { return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK; }
    QByteArray sqlstate() const
    {
        const char* s = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        return s ? QByteArray(s) : QByteArray();
    }
    QString reason() const
    {
        const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
        QString text = QString::fromUtf8(primary ? primary : PQresultErrorMessage(result.get())).trimmed();
        if (const char* detail = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_DETAIL))
            text += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).trimmed());
        if (status == PGRES_PIPELINE_ABORTED)
            text = QCoreApplication::translate("Results", "не выполнено после прежнего сбоя");
        return text;
    }
};

ServerWriter::ServerWriter(const QString& conninfo, const SendStop* stop)
    : m_stop(stop), m_answerWait(kAnswerWait)
{
    const std::vector<std::pair<QByteArray, QByteArray>> options = connectionOptions(conninfo);
    std::vector<const char*> keys, values;
    int connectTimeout = 5;
    for (const auto& [key, value] : options) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
        if (key == "connect_timeout")
            connectTimeout = std::max(2, value.toInt()); // libpq's own floor; 0 means wait for ever
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!m_conn)
        throw Unreachable(
            QCoreApplication::translate("Results", "сервер результатов недоступен: не хватает памяти"));
    try {
        if (PQstatus(m_conn) == CONNECTION_BAD)
            lost(QCoreApplication::translate("Results", "сервер результатов недоступен"));
        // PQconnectPoll keeps no time of its own: the deadline is kept here.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(connectTimeout);
        for (PostgresPollingStatusType state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK;) {
            if (state == PGRES_POLLING_FAILED)
                lost(QCoreApplication::translate("Results", "сервер результатов недоступен"));
            wait(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
            state = PQconnectPoll(m_conn);
        }
        if (PQsetnonblocking(m_conn, 1) != 0 || PQenterPipelineMode(m_conn) != 1)
            lost(QCoreApplication::translate("Results", "подключение к серверу результатов"));
        queue(kSessionSettings);
        if (!PQsendPrepare(m_conn, "attempt", kAttemptStatement, kAttemptParams, nullptr) ||
            !PQsendPrepare(m_conn, "answers", kAnswersStatement, kAnswersParams, nullptr))
            lost(QCoreApplication::translate("Results", "подготовка запросов"));
        sync();
        for (int i = 0; i < 3; ++i) {
            const Result r = next();
            if (!r.ok())
                throw Unreachable(
                    QCoreApplication::translate("Results", "сервер результатов: %1").arg(r.reason()));
        }
        if (next().status != PGRES_PIPELINE_SYNC)
            lost(QCoreApplication::translate("Results", "ответы сервера результатов сбились"));
    } catch (...) {
        PQfinish(m_conn);
        throw;
    }
}

ServerWriter::~ServerWriter()
{
    PQfinish(m_conn);
}

void ServerWriter::lost(const QString& what)
{
    throw Unreachable(
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
}

short ServerWriter::wait(short events, Clock::time_point deadline)
{
    for (;;) {
        Clock::time_point limit = deadline;
        const bool stopping = m_stop && m_stop->requested();
        if (stopping)
            limit = std::min(limit, m_stop->requestedAt() + kStopGrace);
        const Clock::time_point now = Clock::now();
        if (now >= limit)
            throw Unreachable(
                stopping ? QCoreApplication::translate(
                               "Results", "программа закрывается, а сервер результатов ещё не ответил")
                         : QCoreApplication::translate("Results", "сервер результатов не ответил вовремя"));
        pollfd fds[2] = {{PQsocket(m_conn), events, 0}, {stopping || !m_stop ? -1 : m_stop->fd(), POLLIN, 0}};
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit - now).count();
        const int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(ms, 60000)));
        if (n < 0 && errno != EINTR)
            throw Unreachable(QCoreApplication::translate("Results", "ожидание сервера результатов: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (n > 0 && fds[0].revents)
            return fds[0].revents;
    }
}

void ServerWriter::flush()
{
    for (;;) {
        const int r = PQflush(m_conn);
        if (r == 0)
            return;
        if (r < 0)
            lost(QCoreApplication::translate("Results", "отправка на сервер результатов"));
        // The server may be waiting for its answers to be read before it reads more.
        if (wait(POLLOUT | POLLIN, Clock::now() + m_answerWait) & (POLLIN | POLLHUP | POLLERR))
            if (!PQconsumeInput(m_conn))
                lost(QCoreApplication::translate("Results", "сервер результатов"));
    }
}

void ServerWriter::queue(const char* statement, const std::vector<std::optional<QByteArray>>& params,
                         bool prepared)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const ServerParam& p : params)
        values.push_back(p ? p->constData() : nullptr);
    const int n = static_cast<int>(values.size());
    const int queued =
        prepared ? PQsendQueryPrepared(m_conn, statement, n, values.data(), nullptr, nullptr, 0)
                 : PQsendQueryParams(m_conn, statement, n, nullptr, values.data(), nullptr, nullptr, 0);
    if (!queued)
        lost(QCoreApplication::translate("Results", "отправка на сервер результатов"));
}

void ServerWriter::sync()
{
    if (PQpipelineSync(m_conn) != 1)
        lost(QCoreApplication::translate("Results", "отправка на сервер результатов"));
    flush();
}

ServerWriter::Result ServerWriter::next()
{
    // A query's results end with a null one; the sync's has none after it.
    for (int nulls = 0;;) {
        while (PQisBusy(m_conn)) {
            wait(POLLIN, Clock::now() + m_answerWait);
            if (!PQconsumeInput(m_conn))
                lost(QCoreApplication::translate("Results", "сервер результатов"));
        }
        PGresult* r = PQgetResult(m_conn);
        if (r) {
            Result result;
            result.result.reset(r);
            result.status = PQresultStatus(r);
            return result;
        }
        if (++nulls > 1)
            lost(QCoreApplication::translate("Results", "ответы сервера результатов сбились"));
    }
}

void ServerWriter::expectOk(const char* what)
{
    const Result r = next();
    if (!r.ok())
        throw Unreachable(QCoreApplication::translate("Results", "сервер результатов%1: %2")
                              .arg(QLatin1StringView(what), r.reason()));
}

void ServerWriter::expectSync()
{
    if (next().status != PGRES_PIPELINE_SYNC)
        lost(QCoreApplication::translate("Results", "ответы сервера результатов сбились"));
}

void ServerWriter::expectCommit()
{
    const Result r = next();
    // COMMIT of a transaction that failed answers ROLLBACK, without an error.
    if (!r.ok() || std::strcmp(PQcmdStatus(r.result.get()), "COMMIT") != 0)
        throw Unreachable(QCoreApplication::translate("Results", "сервер результатов не завершил запись: %1")
                              .arg(r.reason()));
}

size_t ServerWriter::sendWindow(const std::vector<Attempt>& attempts, size_t from, size_t to,
                                RoundResult& out)
{
    std::vector<std::pair<size_t, int>> plan;            // attempt, statements queued for it
    std::vector<std::pair<size_t, Refusal>> refusedHere; // before the server saw them
    queue("BEGIN");
    for (size_t k = from; k < to; ++k) {
        // Texts past what the server's schema allows are cut, as the local store's are.
        const Attempt a = bounded(attempts[k]);
        const QString why = unsendable(a);
        if (!why.isEmpty()) {
            refusedHere.push_back({k, {a.id, why}});
            plan.emplace_back(k, 0);
            continue;
        }
        queue("SAVEPOINT attempt");
        queue("attempt", attemptParams(a), true);
        if (!a.questions.empty())
            queue("answers", answerParams(a), true);
        queue("RELEASE SAVEPOINT attempt");
        plan.emplace_back(k, attempts[k].questions.empty() ? 3 : 4);
    }
    queue("COMMIT");
    sync();
    expectOk("");
    std::optional<size_t> failedAt;
    Result failure;
    std::vector<QUuid> released;
    for (const auto& [k, statements] : plan) {
        for (int i = 0; i < statements; ++i) {
            Result r = next();
            if (!failedAt && !r.ok()) {
                failedAt = k;
                failure = std::move(r);
            }
        }
        if (!failedAt && statements > 0)
            released.push_back(attempts[k].id);
    }
    if (!failedAt) {
        const Result commit = next();
        expectSync();
        if (!commit.ok() || std::strcmp(PQcmdStatus(commit.result.get()), "COMMIT") != 0) {
            // Refused at the commit (a deferred check): which attempt it was is found by sending
            // them again one to a transaction.
            if (!commit.ok() && refusesTheAttempt(commit.sqlstate())) {
                if (to - from > 1) {
                    for (size_t k = from; k < to; ++k)
                        sendWindow(attempts, k, k + 1, out);
                    return to;
                }
                out.refused.push_back({attempts[from].id, commit.reason()});
                return to;
            }
            throw Unreachable(
                QCoreApplication::translate("Results", "сервер результатов не завершил запись: %1")
                    .arg(commit.reason()));
        }
        out.sent.insert(out.sent.end(), released.begin(), released.end());
        for (auto& [k, refusal] : refusedHere)
            out.refused.push_back(std::move(refusal));
        return to;
    }
    next(); // the COMMIT, not run after the failure
    expectSync();
    if (!refusesTheAttempt(failure.sqlstate())) {
        queue("ROLLBACK");
        sync();
        next();
        expectSync();
        throw Unreachable(
            QCoreApplication::translate("Results", "сервер результатов: %1").arg(failure.reason()));
    }
    // Back to before the refused attempt; those before it commit, those after it go in the
    // next window.
    queue("ROLLBACK TO SAVEPOINT attempt");
    queue("COMMIT");
    sync();
    expectOk("");
    expectCommit();
    expectSync();
    out.sent.insert(out.sent.end(), released.begin(), released.end());
    for (auto& [k, refusal] : refusedHere)
        if (k < *failedAt)
            out.refused.push_back(std::move(refusal));
    out.refused.push_back({attempts[*failedAt].id, failure.reason()});
    return *failedAt + 1;
}

RoundResult ServerWriter::send(const std::vector<Attempt>& attempts)
{
    RoundResult out;
    auto mayGoOn = [this] {
        return !m_stop || !m_stop->requested() || Clock::now() < m_stop->requestedAt() + kStopNewWork;
    };
    try {
        for (size_t from = 0; from < attempts.size() && mayGoOn();)
            from = sendWindow(attempts, from, std::min(attempts.size(), from + kWindow), out);
    } catch (const Unreachable& e) {
        out.failure = e.message();
    }
    return out;
}

} // namespace results
