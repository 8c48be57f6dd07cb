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
} // namespace results

namespace results::sqlrows {

// One answer row, its texts as UTF-8 bytes valid only during the call.
struct AnswerRow
{
    QByteArrayView attemptId;
    int seq = 0;
    int recordNo = 0;
    QByteArrayView recordHash;
    QByteArrayView firstLine;
    int rightAnswer = 0;
    int answer = 0; // 0 for none
    bool right = false;
};
using AnswerVisitor = std::function<void(const AnswerRow&)>;
// The columns the scan reads, in this order. Rows come in the table's own order (no sorting
// on the server); the reader puts each attempt's answers in order.
extern const char* const kAnswerScan;

struct Dialect
{
    QString attempts; // table names
    QString answers;
    // Appended to each INSERT: the server keeps the first copy of an attempt sent twice.
    QString onConflict;
    // SELECT expressions for a time column and an id, given the column's name.
    QString (*timeColumn)(const QString& column);
    QString (*idColumn)(const QString& column);
    // Reads every answer row through the driver's own library: a report reads hundreds of
    // thousands of them, several times faster so than through QSqlQuery.
    void (*scanAnswers)(QSqlDatabase& db, const QString& answersTable, const AnswerVisitor& visit);
};

// Runs the prepared query; a failure throws an Exception naming `what`.
void exec(QSqlQuery& query, const char* what);
void exec(QSqlDatabase& db, const QString& statement, const char* what);

// Writes the attempt and its answers; `state`, when given, fills the local store's extra column.
void insertAttempt(QSqlDatabase& db, const Dialect& d, const Attempt& a, const QString& state = QString());

// Every attempt (and its answers) whose row satisfies `where` (SQL with ? bound to `binds`),
// oldest first.
std::vector<Attempt> readAttempts(QSqlDatabase& db, const Dialect& d, const QString& where = QString(),
                                  const QVariantList& binds = {});

// A name for a new connection, unique in the process.
QString newConnectionName(const char* kind);

} // namespace results::sqlrows
