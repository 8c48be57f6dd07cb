// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ServerStore.h"

#include "core/results/LocalStore.h"
#include "core/results/ServerLink.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QSqlDriver>
#include <QSqlError>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>

namespace results {
namespace {

using sqlrows::exec;

// Gives the column's time as text in UTC, independent of the session's time zone; the quoted T and
// Z are copied literally by to_char.
QString utcTime(const QString& column)
{
    return QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')").arg(column);
}

QString uuidText(const QString& column)
{
    return column + QStringLiteral("::text");
}

// A view into the result, with no copy made: it is valid only until the result is cleared.
QByteArrayView valueBytes(const PGresult* result, int row, int column)
{
    return QByteArrayView(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

// Reads the value's text as a decimal number. A boolean's "t" would give 0, so such a column has
// to be cast to int in the query.
int valueInt(const PGresult* result, int row, int column)
{
    return std::atoi(PQgetvalue(result, row, column));
}

// Reads the whole answer table in a single query over the libpq connection under Qt's driver and
// passes each row to `visit`. The complete result stays in memory until the last row is visited.
void scanAnswers(QSqlDatabase& db, const QString& table, const sqlrows::AnswerVisitor& visit)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type after libpq's struct.
    const bool isPq = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                           qstrcmp(handle.typeName(), "pg_conn*") == 0);
    PGconn* native = isPq ? *static_cast<PGconn* const*>(handle.data()) : nullptr;
    if (!native)
        throw Exception(QStringLiteral("the results server connection is not open"));
    // The id is cast to text so that it arrives in its usual written form. The "::int" lands on
    // the last column of the scan, which makes a boolean there arrive as 1 or 0, as valueInt
    // needs.
    const QByteArray sql = QByteArray("SELECT ") +
                           QByteArray(sqlrows::kAnswerScan).replace("attempt_id,", "attempt_id::text,") +
                           "::int FROM " + table.toUtf8();
    // Freed on every way out, also when `visit` throws.
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(native, sql.constData()), PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw Exception(
            QStringLiteral("reading answers: %1").arg(QString::fromUtf8(PQerrorMessage(native)).trimmed()));
    const PGresult* r = result.get();
    // One row is filled again for each answer, and its byte views point into the result: a visitor
    // must copy what it wants to keep.
    sqlrows::AnswerRow row;
    for (int i = 0, n = PQntuples(r); i < n; ++i) {
        row.attemptId = valueBytes(r, i, 0);
        row.seq = valueInt(r, i, 1);
        row.recordNo = valueInt(r, i, 2);
        row.recordHash = valueBytes(r, i, 3);
        row.firstLine = valueBytes(r, i, 4);
        row.rightAnswer = valueInt(r, i, 5);
        row.answer = valueInt(r, i, 6);
        row.right = valueInt(r, i, 7) != 0;
        visit(row);
    }
}

const sqlrows::Dialect kDialect{QStringLiteral("quiz.attempts"),
                                QStringLiteral("quiz.answers"),
                                QStringLiteral(" ON CONFLICT DO NOTHING"),
                                utcTime,
                                uuidText,
                                scanAnswers};

} // namespace

// Opens the Qt connection that attempts() reads through. The string is kept as well, because
// send() connects separately with it.
ServerStore::ServerStore(const QString& conninfo)
    : m_conninfo(conninfo), m_connection(sqlrows::newConnectionName("server"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        throw Exception(QStringLiteral("Qt SQL has no PostgreSQL driver (Debian package libqt6sql6-psql)"));
    db.setConnectOptions(connectionString(conninfo));
    if (!db.open())
        throw Exception(QStringLiteral("cannot reach the results server: %1")
                            .arg(db.lastError().databaseText().trimmed().isEmpty()
                                     ? db.lastError().text()
                                     : db.lastError().databaseText().trimmed()));
}

ServerStore::~ServerStore()
{
    {
        // The block drops this handle before the name is removed; Qt would otherwise find the
        // connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void ServerStore::send(const Attempt& attempt)
{
    // Each call makes a connection of its own and closes it at the end of this statement, so
    // sending does not touch the Qt connection. No stop signal is passed, so only the timeouts
    // bound the wait.
    const RoundResult round = ServerLink(m_conninfo).send({attempt});
    // A failure of the server as a whole is looked at first; a refusal concerns what the attempt
    // holds. The round has one attempt, so the first refusal is its own.
    if (!round.failure.isEmpty())
        throw Exception(round.failure);
    if (!round.refused.empty())
        throw Exception(
            QStringLiteral("the results server refused the attempt: %1").arg(round.refused[0].reason));
}

std::vector<Attempt> ServerStore::attempts()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return sqlrows::readAttempts(db, kDialect);
}

} // namespace results
