// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of an attempt as both stores write and read them, over Qt SQL with bound values
// only. Each store says how its tables are named and how a time is read back.

#include "core/results/Attempt.h"
#include "core/runtime/Failures.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace results {
// A local database file that is not one, is damaged, or was written by a newer program.
class DamagedDatabase : public Exception
{
public:
    using Exception::Exception;
};
// Other programs held the SQLite file for longer than the write waited: it may pass later.
class FileLocked : public Exception
{
public:
    using Exception::Exception;
};

// What the school's server refused, told by its SQLSTATE, never by its message: a server set
// to another language words the same refusal otherwise.
enum class ServerFault
{
    Other,
    Unreachable,    // no answer, no TLS, a server that is starting or stopping
    Authentication, // no password here, a wrong one, no pg_hba.conf line for the role
    Privilege,      // the role may not do this
    NoDatabase,
    NoSchema, // the database has no results tables
};
ServerFault serverFault(QByteArrayView sqlstate);

class ServerRefused : public Exception
{
public:
    ServerRefused(ServerFault fault, QByteArray sqlstate, QString message)
        : Exception(std::move(message)), m_fault(fault), m_sqlstate(std::move(sqlstate))
    {
    }
    ServerFault fault() const noexcept { return m_fault; }
    // Empty when the refusal came from the client library rather than the server.
    const QByteArray& sqlstate() const noexcept { return m_sqlstate; }

private:
    ServerFault m_fault;
    QByteArray m_sqlstate;
};
} // namespace results

namespace results::sqlrows {

// A query's rows one at a time, read through the driver's own library: the teacher's commands
// read hundreds of thousands of rows, several times faster so than through QSqlQuery, and in
// memory that does not grow with them.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    // Moves to the next row; false after the last. A failure throws an Exception.
    virtual bool next() = 0;
    // A text as UTF-8 bytes, valid until the next call of next().
    virtual QByteArrayView text(int column) const = 0;
    // An integer or a truth value.
    virtual int integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // Runs the query again from its start with ?1 bound to `value`; only dialects that look
    // answers up by key need it.
    virtual void rerun(QByteArrayView value);
};

struct Dialect
{
    QString attempts; // table names
    QString answers;
    // Appended to each INSERT: the server keeps the first copy of an attempt sent twice.
    QString onConflict;
    // SELECT expressions for a time column and an id, given the column's name.
    QString (*timeColumn)(const QString& column);
    QString (*idColumn)(const QString& column);
    // Opens a query, given as UTF-8; any open transaction is the caller's.
    std::unique_ptr<RowCursor> (*open)(QSqlDatabase& db, const QByteArray& sql);
    // true: each attempt's answers are looked up by its key (in process, a look-up is cheap);
    // false: they are read in one pass sorted as the attempts are (to a server, a look-up is a
    // round trip).
    bool answersByKey;
    // Begins a transaction that only reads and sees one state of the database throughout.
    QString readBegin;
    // Whether the attempts table has the column recorded_by, written as the attempt says.
    bool judgeColumns = false;
    // The server fills recorded_by itself; it is read through this expression.
    QString recordedByColumn;
};

// Runs the prepared query; a failure throws an Exception naming `what`.
void exec(QSqlQuery& query, const char* what);
void exec(QSqlDatabase& db, const QString& statement, const char* what);

// Writes the attempt (its texts cut to their limits) and its answers; `state`, when given, fills
// the local store's extra column.
void insertAttempt(QSqlDatabase& db, const Dialect& d, const Attempt& a, const QString& state = QString());

// Which attempts to go over, and how.
struct Scan
{
    QString where;                                // SQL on the attempts' columns; empty for all
    QString order = QStringLiteral("started_at"); // sort keys; the id breaks ties
    bool answers = true;
};
// The visitor may keep the attempt or move from it; texts read are cut to their limits.
using Visitor = std::function<void(Attempt&)>;
// Calls `visit` for each attempt the scan selects, in its order, holding one attempt at a time.
void visitAttempts(QSqlDatabase& db, const Dialect& d, const Scan& scan, const Visitor& visit);

// Every attempt (and its answers) whose row satisfies `where`, oldest first.
std::vector<Attempt> readAttempts(QSqlDatabase& db, const Dialect& d, const QString& where = QString());

// The attempts of a store's connection as a source. The first visit begins a read transaction
// (the dialect's readBegin), so that every visit sees the same attempts; it ends with the source.
class StoredAttempts : public AttemptSource
{
public:
    StoredAttempts(const QString& connection, const Dialect& d, const Scan& scan);
    ~StoredAttempts() override;
    StoredAttempts(const StoredAttempts&) = delete;
    StoredAttempts& operator=(const StoredAttempts&) = delete;
    void visit(bool withAnswers, const AttemptSource::Visitor& visit) override;

private:
    QString m_connection;
    const Dialect& m_dialect;
    Scan m_scan;
    bool m_reading = false;
};

// A name for a new connection, unique in the process.
QString newConnectionName(const char* kind);

} // namespace results::sqlrows
