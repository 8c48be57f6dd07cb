/*
 * Keeps quiz attempts in a PostgreSQL database and moves those waiting in the local store there. A
 * ServerStore holds one named Qt connection for its lifetime, and its methods look that connection
 * up by name. sendPending() ties the two stores together, deleting a local attempt after the
 * server has committed it.
 */
#include "results/ServerStore.h"

#include "results/LocalStore.h"
#include "results/SqlRows.h"
#include "runtime/Failures.h"

#include <QSqlError>

namespace results {
namespace {

using sqlrows::exec;

// Converted to UTC in the query, so the text does not depend on the session's time zone.
QString utcTime(const QString& column)
{
    return QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')").arg(column);
}

QString uuidText(const QString& column)
{
    return column + QStringLiteral("::text");
}

// The conflict clause makes sending an attempt twice harmless.
const sqlrows::Dialect kDialect{QStringLiteral("quiz.attempts"), QStringLiteral("quiz.answers"),
                                QStringLiteral(" ON CONFLICT DO NOTHING"), utcTime, uuidText};

} // namespace

ServerStore::ServerStore(const QString& conninfo) : m_connection(sqlrows::newConnectionName("server"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid())
        throw Exception(QStringLiteral("Qt SQL has no PostgreSQL driver (Debian package libqt6sql6-psql)"));
    QString options = conninfo;
    // Without a limit from the caller, an unreachable server is given up after five seconds.
    if (!options.contains(QStringLiteral("connect_timeout")))
        options += QStringLiteral(" connect_timeout=5");
    db.setConnectOptions(options);
    if (!db.open())
        throw Exception(QStringLiteral("cannot reach the results server: %1")
                            .arg(db.lastError().databaseText().trimmed().isEmpty()
                                     ? db.lastError().text()
                                     : db.lastError().databaseText().trimmed()));
}

ServerStore::~ServerStore()
{
    {
        // This handle must be gone before removeDatabase(), hence the inner scope; false keeps the
        // lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void ServerStore::send(const Attempt& attempt)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw Exception(QStringLiteral("the results server: %1").arg(db.lastError().text()));
    try {
        sqlrows::insertAttempt(db, kDialect, attempt);
        if (!db.commit())
            throw Exception(QStringLiteral("the results server: %1").arg(db.lastError().text()));
    } catch (...) {
        // Also reached when the commit fails, so the connection is not left inside a transaction.
        db.rollback();
        throw;
    }
}

std::vector<Attempt> ServerStore::attempts()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return sqlrows::readAttempts(db, kDialect);
}

int sendPending(LocalStore& local, const QString& conninfo)
{
    try {
        std::vector<Attempt> waiting = local.pending();
        // With nothing waiting, no connection is made.
        if (waiting.empty())
            return 0;
        ServerStore server(conninfo);
        int sent = 0;
        // The first failure ends the loop; attempts already sent are gone from the local store,
        // the rest wait for the next call.
        for (const Attempt& a : waiting) {
            server.send(a);
            // Were the program stopped here, the attempt would be sent again next time, and the
            // server would keep its first copy.
            local.removePending(a.id);
            ++sent;
        }
        return sent;
    } catch (const Exception& e) {
        local.noteFailure(e.message());
        throw;
    }
}

} // namespace results
