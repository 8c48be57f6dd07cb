// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ServerReader.h"

#include "core/results/ServerOptions.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <utility>
#include <vector>

namespace results {
namespace {

using sqlrows::exec;

// The SQL that turns a timestamptz column into text in UTC, whatever the session's time zone:
// 12:00 at +03 comes out as T09:00:00.000Z. The inner double quotes make to_char copy T and Z as
// they are instead of reading them as patterns.
QString utcTime(const QString& column)
{
    return QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')").arg(column);
}

QString uuidText(const QString& column)
{
    return column + QStringLiteral("::text");
}

// A cursor in the read's transaction, fetched a page at a time: the server's whole answer table
// in one result would be held in memory at once.
class PgCursor : public sqlrows::RowCursor
{
public:
    // Rows asked for, and so held in memory, at a time. It also tells the end: a page with fewer
    // rows is the last.
    static constexpr int kPage = 500;

    // Must be called inside a transaction, since a cursor declared without WITH HOLD lives no
    // longer than that. The counter gives each cursor in the process its own name, so several can
    // be open on one connection; relaxed order is enough because only uniqueness matters.
    PgCursor(PGconn* connection, const QByteArray& sql)
        : m_connection(connection),
          m_name("results_cursor_" + QByteArray::number(counter().fetchAndAddRelaxed(1)))
    {
        run("DECLARE " + m_name + " NO SCROLL CURSOR FOR " + sql, PGRES_COMMAND_OK);
    }
    ~PgCursor() override
    {
        // Clearing a null page does nothing, so a cursor that never fetched ends here too. The
        // result of CLOSE is ignored: in a failed or ended transaction it is refused, and a
        // destructor must not throw.
        PQclear(m_page);
        PQclear(PQexec(m_connection, ("CLOSE " + m_name).constData()));
    }
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    bool next() override
    {
        // Starts at row -1 of 0, so the first call falls through to a fetch. 1200 rows come as
        // pages of 500, 500 and 200, and the short one ends the reading without another query;
        // 1000 rows need a third fetch, which brings none and returns false.
        if (++m_row < m_rows)
            return true;
        if (m_done)
            return false;
        PQclear(m_page);
        // Forgotten before the fetch: run() may throw, and the destructor would then clear the
        // same page twice.
        m_page = nullptr;
        m_page = run("FETCH FORWARD " + QByteArray::number(kPage) + " FROM " + m_name, PGRES_TUPLES_OK);
        m_rows = PQntuples(m_page);
        m_row = 0;
        m_done = m_rows < kPage;
        return m_rows > 0;
    }
    QByteArrayView text(int column) const override
    {
        // Points into the current page, so the bytes last only until next() fetches another page
        // or the cursor goes; what is kept longer must be copied.
        return QByteArrayView(PQgetvalue(m_page, m_row, column), PQgetlength(m_page, m_row, column));
    }
    int integer(int column) const override
    {
        // Values arrive as text. A NULL is an empty string here and reads as 0, so isNull() is
        // what tells the two apart.
        const char* v = PQgetvalue(m_page, m_row, column);
        if (v[0] == 't' || v[0] == 'f') // a boolean
            return v[0] == 't';
        return std::atoi(v);
    }
    bool isNull(int column) const override { return PQgetisnull(m_page, m_row, column); }

private:
    static QAtomicInt& counter()
    {
        static QAtomicInt c;
        return c;
    }
    // Runs one statement and throws a ServerRefused unless it ends with the expected status. The
    // caller owns the rows it returns; a plain command's result is cleared here and null returned.
    PGresult* run(const QByteArray& sql, ExecStatusType expected)
    {
        PGresult* r = PQexec(m_connection, sql.constData());
        if (!r || PQresultStatus(r) != expected) {
            const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            // Copied before PQclear, because the code lies inside the result. The message below
            // belongs to the connection and outlives it.
            const QByteArray sqlstate = code ? QByteArray(code) : QByteArray();
            PQclear(r);
            const QString message = QCoreApplication::translate("Results", "чтение попыток: %1")
                                        .arg(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
            // Without an SQLSTATE the error did not come from the server but from libpq itself, as
            // when the connection drops, so it counts as unreachable.
            throw ServerRefused(sqlstate.isEmpty() ? ServerFault::Unreachable : serverFault(sqlstate),
                                sqlstate, message);
        }
        if (expected == PGRES_COMMAND_OK) {
            PQclear(r);
            return nullptr;
        }
        return r;
    }

    PGconn* m_connection;
    QByteArray m_name;
    PGresult* m_page = nullptr;
    int m_row = -1;
    int m_rows = 0;
    bool m_done = false;
};

// Borrows the libpq connection under Qt's driver, so that the cursor runs in the same session, and
// hence in the same transaction, as statements sent through Qt. Qt still owns that connection.
std::unique_ptr<sqlrows::RowCursor> openCursor(QSqlDatabase& db, const QByteArray& sql)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type after libpq's struct.
    const bool isPq = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                           qstrcmp(handle.typeName(), "pg_conn*") == 0);
    // The variant holds the pointer itself, so its data is a pointer to that pointer.
    PGconn* native = isPq ? *static_cast<PGconn* const*>(handle.data()) : nullptr;
    if (!native)
        throw Exception(
            QCoreApplication::translate("Results", "подключение к серверу результатов не открыто"));
    return std::make_unique<PgCursor>(native, sql);
}

// REPEATABLE READ gives every statement of a read the same snapshot: attempts and answers fetched
// page by page agree even while pupils' computers add more. In the last expression a member role
// "room5" becomes "quiz-judge@room5", and any other role keeps its bare name.
const sqlrows::Dialect kDialect{
    QStringLiteral("quiz.attempts"), QStringLiteral("quiz.answers"),
    QStringLiteral(" ON CONFLICT DO NOTHING"), utcTime, uuidText, openCursor, false,
    QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), false,
    // A judge's login role is a member of quiz_judge: its attempts are
    // named as the local judges name theirs.
    QStringLiteral("CASE WHEN pg_has_role(recorded_by, 'quiz_judge', 'MEMBER') "
                   "THEN 'quiz-judge@' || recorded_by ELSE recorded_by::text END")};

// libpq's wait for a connection: its own floor, and 0 for ever.
int connectTimeout(const std::vector<std::pair<QByteArray, QByteArray>>& options)
{
    // "10" gives 10 and "1" is raised to 2; "0", a negative number or text that is no number gives
    // 0.
    for (const auto& [key, value] : options) {
        if (key == "connect_timeout")
            return value.toInt() <= 0 ? 0 : std::max(2, value.toInt());
    }
    return 5;
}

// Why the server refuses a connection, asked again over libpq itself: Qt's driver keeps no
// SQLSTATE of a failed connection. With the terse verbosity the message is "SEVERITY:  CODE"
// for each host tried, whatever language the server speaks.
std::pair<ServerFault, QByteArray>
connectionFault(const std::vector<std::pair<QByteArray, QByteArray>>& options)
{
    // These point into the bytes of `options`, which must stay unchanged until the connection is
    // started; libpq finds the end of both lists by the null.
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : options) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // A timeout of 0 becomes 2 seconds here, so this second question is bounded even where the
    // first was not.
    const int timeout = std::max(2, connectTimeout(options));
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectStartParams(keys.data(), values.data(), 0),
                                                   PQfinish);
    if (!c || PQstatus(c.get()) == CONNECTION_BAD)
        return {ServerFault::Unreachable, {}};
    // Set before the handshake goes on, since the message is put together as the server's refusal
    // arrives.
    PQsetErrorVerbosity(c.get(), PQERRORS_SQLSTATE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    // libpq asks that a fresh connection be treated as if its last poll had said "writing".
    for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
        if (state == PGRES_POLLING_OK)
            return {ServerFault::Other, {}}; // it lets this one in
        if (state == PGRES_POLLING_FAILED)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The socket is asked for anew on each pass, since libpq may change it when it goes on to
        // another address.
        pollfd fd{PQsocket(c.get()), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT),
                  0};
        // A wait broken by a signal is no failure: the loop goes on, still held to the same
        // deadline.
        if (left.count() <= 0 || (::poll(&fd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR))
            return {ServerFault::Unreachable, {}};
        state = PQconnectPoll(c.get());
    }
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5})$"),
                                         QRegularExpression::MultilineOption);
    QByteArray sqlstate;
    // "FATAL:  28P01" at a line's end yields 28P01. With several hosts the last code found wins.
    for (const QRegularExpressionMatch& m : code.globalMatch(QString::fromUtf8(PQerrorMessage(c.get()))))
        sqlstate = m.captured(1).toLatin1();
    if (!sqlstate.isEmpty())
        return {serverFault(sqlstate), sqlstate};
    // Refused before the server was asked: the server wants a password this computer has not.
    if (PQconnectionNeedsPassword(c.get()))
        return {ServerFault::Authentication, {}};
    return {ServerFault::Unreachable, {}};
}

} // namespace

ServerReader::ServerReader(const QString& conninfo) : m_connection(sqlrows::newConnectionName("server"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        throw Exception(QCoreApplication::translate(
            "Results", "в Qt SQL нет драйвера PostgreSQL (пакет Debian libqt6sql6-psql)"));
    db.setConnectOptions(connectionString(conninfo));
    const auto start = std::chrono::steady_clock::now();
    if (!db.open()) {
        const QString message = QCoreApplication::translate("Results", "сервер результатов недоступен: %1")
                                    .arg(db.lastError().databaseText().trimmed().isEmpty()
                                             ? db.lastError().text()
                                             : db.lastError().databaseText().trimmed());
        // A server that kept the whole wait without an answer is not asked again: a refusal
        // comes at once.
        const auto options = connectionOptions(conninfo);
        const int timeout = connectTimeout(options);
        // With a timeout of 5, a failure after 5 seconds is reported at once as unreachable, while
        // one after 40 ms is asked about again. A timeout of 0 sets no such limit, so the question
        // is always repeated.
        if (timeout > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(timeout))
            throw ServerRefused(ServerFault::Unreachable, {}, message);
        const auto [fault, sqlstate] = connectionFault(options);
        throw ServerRefused(fault, sqlstate, message);
    }
}

ServerReader::~ServerReader()
{
    {
        // The handle lives in a block of its own: Qt wants no copy of it left when the connection
        // is removed by name.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::vector<Attempt> ServerReader::attempts()
{
    std::vector<Attempt> all;
    attemptSource()->visit(true, [&](const Attempt& a) { all.push_back(a); });
    return all;
}

std::unique_ptr<AttemptSource> ServerReader::attemptSource()
{
    // The source is given the connection's name, which this reader's destructor removes.
    return std::make_unique<sqlrows::StoredAttempts>(m_connection, kDialect, sqlrows::Scan());
}

int ServerReader::attemptCount()
{
    // Counted by a query of its own, outside the source's snapshot, so the number can differ from
    // what a visit finds if attempts arrive in between.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(kDialect.attempts));
    sqlrows::exec(q, "counting attempts");
    if (!q.next())
        throw Exception(
            QCoreApplication::translate("Results", "не сосчитать попытки на сервере результатов"));
    return q.value(0).toInt();
}

std::optional<Attempt> ServerReader::attempt(const QUuid& id)
{
    // The id is written by QUuid, hex digits and dashes only: nothing of it is read as SQL. A
    // source of its own, since the server's cursors live in a transaction.
    sqlrows::Scan scan;
    scan.where = QStringLiteral("id = '%1'").arg(id.toString(QUuid::WithoutBraces));
    sqlrows::StoredAttempts source(m_connection, kDialect, scan);
    std::optional<Attempt> found;
    // Not called when no row has the id, which leaves `found` empty.
    source.visit(true, [&](const Attempt& a) { found = a; });
    return found;
}

} // namespace results
