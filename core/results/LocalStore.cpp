// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/LocalStore.h"

#include "core/results/LocalSchema.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace results {
namespace {

using sqlrows::exec;

// Keeps attempts, their answers, grants, failures and the quarantine in an SQLite file. The
// constructor opens a named Qt connection, sets it up and migrates the schema; the other members
// find that connection by its name. Attempts are written and read through sqlrows with kDialect,
// whose cursor works on the sqlite3 handle inside Qt's driver. A saved attempt is 'kept' or
// 'pending': queueUnsent makes kept ones pending, settle records what became of a round of
// sending, and release empties the quarantine. recover checks a file and has moveAside put a
// damaged one away.
QString plainTime(const QString& column)
{
    return column;
}

// Reads rows forward through SQLite's own interface. The cursor owns its statement but not the
// database, so the Qt connection must stay open for as long as the cursor lives.
class SqliteCursor : public sqlrows::RowCursor
{
public:
    SqliteCursor(sqlite3* db, const QByteArray& sql) : m_db(db)
    {
        // A failed prepare leaves the statement null, so nothing is lost although the destructor
        // does not run after a constructor that throws.
        if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~SqliteCursor() override { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement a second time.
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    bool next() override
    {
        // Anything but a row or the end, a locked file included, is thrown, so false means that
        // the rows really ended.
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    QByteArrayView text(int column) const override
    {
        // The text is asked for first, because that call may convert the value, and the byte count
        // then belongs to the converted text. NULL gives an empty view. The bytes are SQLite's and
        // last only until the next step or reset.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(t, t ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    int integer(int column) const override { return sqlite3_column_int(m_statement, column); }
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    void rerun(QByteArrayView value) override
    {
        // A statement that has been stepped takes new values only after a reset. The reset's
        // result is not looked at, since it repeats the error of the last step. SQLITE_TRANSIENT
        // makes SQLite copy the value, so the caller's bytes may go after the call; next then
        // starts from the first row.
        sqlite3_reset(m_statement);
        if (sqlite3_bind_text(m_statement, 1, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        throw Exception(QCoreApplication::translate("Results", "чтение попыток: %1")
                            .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

std::unique_ptr<sqlrows::RowCursor> openCursor(QSqlDatabase& db, const QByteArray& sql)
{
    // The driver returns its handle as a QVariant holding a sqlite3*, so data() points to that
    // pointer and is dereferenced once more. The type name is compared first, because another
    // driver's handle would be read as the wrong type.
    const QVariant handle = db.driver()->handle();
    sqlite3* native = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(handle.data())
                          : nullptr;
    if (!native)
        throw Exception(QCoreApplication::translate("Results", "подключение к SQLite не открыто"));
    return std::make_unique<SqliteCursor>(native, sql);
}

// The values are positional and follow the order of Dialect's fields. Times are stored as text
// here, so both time hooks leave the column as it is.
const sqlrows::Dialect kDialect{QStringLiteral("attempts"),
                                QStringLiteral("answers"),
                                QString(),
                                plainTime,
                                plainTime,
                                openCursor,
                                true,
                                QStringLiteral("BEGIN"),
                                true,
                                QString()};

} // namespace

// migrate reads entries 0 to 7 of the list for version 8, so raising the version goes together
// with appending an entry.
static_assert(LocalStore::kSchemaVersion == 8, "one migration for each version");

const sqlrows::Dialect& LocalStore::dialect()
{
    return kDialect;
}

LocalStore::LocalStore(const QString& file, std::chrono::milliseconds lockWait)
    : m_file(file), m_connection(sqlrows::newConnectionName("sqlite"))
{
    // Results are the pupil's own: a folder or file made here is for the account alone.
    const QFileInfo info(file);
    // Noted before mkpath makes the folder: one that was already there keeps the permissions its
    // owner gave it. The same goes for the file below, which open creates.
    const bool newFolder = !info.dir().exists();
    if (!QDir().mkpath(info.absolutePath()))
        throw Exception(
            QCoreApplication::translate("Results", "не создать папку %1").arg(info.absolutePath()));
    if (newFolder)
        QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const bool newFile = !info.exists();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        throw Exception(QCoreApplication::translate(
            "Results", "в Qt SQL нет драйвера SQLite (пакет Debian libqt6sql6-sqlite)"));
    db.setDatabaseName(file);
    // A write that finds the file locked for longer is retried later by the outbox's thread.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWait.count()));
    if (!db.open())
        throw Exception(
            QCoreApplication::translate("Results", "не открыть %1: %2").arg(file, db.lastError().text()));
    if (newFile)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // SQLite leaves foreign keys off on each new connection and ignores this setting inside a
    // transaction, so it comes before migrate. Without it, deleting an attempt would leave its
    // answers and its quarantine row behind.
    exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), "setting up the database");
    exec(db, QStringLiteral("PRAGMA synchronous = FULL"), "setting up the database");
    // Sent attempts are forgotten by the thousand: their pages are left free for the next ones,
    // not overwritten with zeros first (as the system's SQLite does by default).
    exec(db, QStringLiteral("PRAGMA secure_delete = FAST"), "setting up the database");
    migrate();
}

LocalStore::~LocalStore()
{
    {
        // The inner block lets the handle go before removeDatabase, which warns of a connection
        // still in use otherwise. The false keeps the lookup from opening the database.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// A new file has user_version 0, so migrate runs the whole list on it.
int LocalStore::schemaVersion()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("PRAGMA user_version"));
    exec(q, "reading the schema version");
    if (!q.next())
        throw Exception(QCoreApplication::translate("Results", "не прочитать версию схемы %1").arg(m_file));
    return q.value(0).toInt();
}

void LocalStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // IMMEDIATE: two programs opening a new file at once do not both create the tables.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), "opening the database");
    try {
        // Read inside the transaction: a second program waits at BEGIN, then sees the version the
        // first one wrote and finds nothing to do.
        const int version = schemaVersion();
        if (version > kSchemaVersion)
            throw DamagedDatabase(
                QCoreApplication::translate("Results", "%1 записан более новой версией программы (схема %2)")
                    .arg(m_file)
                    .arg(version));
        // A store at version 5 runs entries 5, 6 and 7 and ends at 8. The version is written in
        // the same transaction as the tables, so a failure takes back both.
        for (int v = version; v < kSchemaVersion; ++v) {
            for (const char* statement : localMigrations()[static_cast<size_t>(v)])
                exec(db, QString::fromLatin1(statement), "creating the tables");
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(v + 1), "creating the tables");
        }
        exec(db, QStringLiteral("COMMIT"), "creating the tables");
    } catch (...) {
        // Run without a check, so that a failing ROLLBACK does not replace the error that led
        // here; SQLite may have rolled back by itself already.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Stores all the attempts or none of them. An empty list returns before the write lock is taken.
void LocalStore::save(const std::vector<Attempt>& attempts, const QString& state)
{
    if (attempts.empty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), "writing an attempt");
    try {
        for (const Attempt& attempt : attempts)
            sqlrows::insertAttempt(db, kDialect, attempt, state);
        exec(db, QStringLiteral("COMMIT"), "writing an attempt");
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void LocalStore::keep(const Attempt& attempt)
{
    save({attempt}, QStringLiteral("kept"));
}

void LocalStore::keep(const std::vector<Attempt>& attempts)
{
    save(attempts, QStringLiteral("kept"));
}

std::vector<Attempt> LocalStore::kept()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return sqlrows::readAttempts(db, kDialect, QStringLiteral("state = 'kept'"));
}

std::unique_ptr<AttemptSource> LocalStore::attemptSource()
{
    // Sorted as by start alone over the kept and then the pending ones.
    sqlrows::Scan scan;
    scan.where = QStringLiteral("state IN ('kept', 'pending')");
    // The comparison is 0 for a kept and 1 for a pending attempt, so of two with the same start
    // the kept one comes first.
    scan.order = QStringLiteral("started_at, state = 'pending'");
    // The source gets the connection's name, and the destructor removes that connection, so the
    // source must not be read after this store is gone.
    return std::make_unique<sqlrows::StoredAttempts>(m_connection, kDialect, scan);
}

int LocalStore::attemptCount()
{
    return countWhere(QStringLiteral("state IN ('kept', 'pending')"));
}

std::optional<Attempt> LocalStore::attempt(const QUuid& id)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The id is written by QUuid, hex digits and dashes only: nothing of it is read as SQL.
    std::vector<Attempt> found = sqlrows::readAttempts(
        db, kDialect,
        QStringLiteral("state IN ('kept', 'pending') AND id = '%1'").arg(id.toString(QUuid::WithoutBraces)));
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

int LocalStore::keptCount()
{
    return count(QStringLiteral("kept"));
}

int LocalStore::count(const QString& state)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM attempts WHERE state = ?"));
    q.addBindValue(state);
    exec(q, "counting attempts");
    if (!q.next())
        throw Exception(QCoreApplication::translate("Results", "не сосчитать попытки в %1").arg(m_file));
    return q.value(0).toInt();
}

namespace {

// How many rows of `table` a login has on a test: attempts made, or attempts granted.
int countOn(const QString& connection, const char* table, const QString& login, const QString& testSha256)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE login = ? AND test_sha256 = ?")
                  .arg(QLatin1String(table)));
    q.addBindValue(login);
    q.addBindValue(testSha256);
    exec(q, "counting attempts");
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// Counts the login's attempts on the test whatever their state, pending ones included.
int LocalStore::attemptsOn(const QString& login, const QString& testSha256)
{
    return countOn(m_connection, "attempts", login, testSha256);
}

int LocalStore::grantsOn(const QString& login, const QString& testSha256)
{
    return countOn(m_connection, "grants", login, testSha256);
}

// Each call adds a row, so granting twice counts as two in grantsOn. An empty grantedBy is stored
// as NULL.
void LocalStore::grant(const QString& login, const QString& testSha256, const QString& grantedBy)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO grants (login, test_sha256, granted_at, granted_by) VALUES (?, ?, ?, ?)"));
    q.addBindValue(login);
    q.addBindValue(testSha256);
    q.addBindValue(isoTime(QDateTime::currentDateTimeUtc()));
    q.addBindValue(grantedBy.isEmpty() ? QVariant() : QVariant(grantedBy));
    exec(q, "granting an attempt");
}

// The condition becomes part of the SQL as it stands, so it must be fixed text; a value from
// outside belongs in a bound parameter, as in count.
int LocalStore::countWhere(const QString& condition)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM attempts WHERE ") + condition);
    exec(q, "counting attempts");
    if (!q.next())
        throw Exception(QCoreApplication::translate("Results", "не сосчитать попытки в %1").arg(m_file));
    return q.value(0).toInt();
}

void LocalStore::noteFailure(const QString& message)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO failures (at, message) VALUES (?, ?)"));
    q.addBindValue(isoTime(QDateTime::currentDateTimeUtc()));
    q.addBindValue(message);
    exec(q, "noting a failure");
}

void LocalStore::clearFailures()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM failures"));
    exec(q, "clearing the failures");
}

// Takes only attempts with a recorded_by that are not in sent_attempts, and returns how many it
// moved. Those are pending afterwards, so calling it again does not count them twice.
int LocalStore::queueUnsent()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "UPDATE attempts SET state = 'pending' WHERE state = 'kept' AND recorded_by IS NOT NULL "
        "AND id NOT IN (SELECT attempt_id FROM sent_attempts)"));
    exec(q, "putting unsent attempts in the outbox");
    return q.numRowsAffected();
}

void LocalStore::settle(const std::vector<QUuid>& sent, const std::vector<std::pair<QUuid, QString>>& refused)
{
    if (sent.empty() && refused.empty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // One transaction, so one sync, for the whole round.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), "forgetting sent attempts");
    try {
        // A judge's store is its own record of every attempt (the attempts limit counts them there,
        // teachers read it): what it sent stays, kept; a pupil's sent attempts are forgotten.
        QSqlQuery keep(db);
        // This has to run before the delete below. It turns a recorded attempt from pending to
        // kept, and the delete, which takes only pending rows, then passes it by; the other way
        // round the record would be gone.
        keep.prepare(QStringLiteral("UPDATE attempts SET state = 'kept' WHERE id = ? AND state = 'pending' "
                                    "AND recorded_by IS NOT NULL"));
        QSqlQuery forget(db);
        forget.prepare(QStringLiteral("DELETE FROM attempts WHERE id = ? AND state = 'pending'"));
        QSqlQuery reached(db);
        reached.prepare(QStringLiteral("INSERT OR IGNORE INTO sent_attempts (attempt_id) VALUES (?)"));
        for (const QUuid& id : sent) {
            keep.addBindValue(id.toString(QUuid::WithoutBraces));
            exec(keep, "keeping a sent attempt");
            // A changed row means a recorded attempt, which stays in the table, so sent_attempts
            // can refer to it. For other attempts nothing is noted, since their row goes next.
            if (keep.numRowsAffected() > 0) {
                reached.addBindValue(id.toString(QUuid::WithoutBraces));
                exec(reached, "noting a sent attempt");
            }
            // The answers and a quarantine row go with the attempt through ON DELETE CASCADE.
            forget.addBindValue(id.toString(QUuid::WithoutBraces));
            exec(forget, "forgetting a sent attempt");
        }
        QSqlQuery aside(db);
        // An attempt refused again replaces its earlier time and reason. Its own row is untouched,
        // so it remains pending while set aside.
        aside.prepare(
            QStringLiteral("INSERT OR REPLACE INTO quarantine (attempt_id, at, reason) VALUES (?, ?, ?)"));
        const QString now = isoTime(QDateTime::currentDateTimeUtc());
        for (const auto& [id, reason] : refused) {
            aside.addBindValue(id.toString(QUuid::WithoutBraces));
            aside.addBindValue(now);
            aside.addBindValue(reason);
            exec(aside, "setting a refused attempt aside");
        }
        exec(db, QStringLiteral("COMMIT"), "forgetting sent attempts");
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

std::vector<Quarantined> LocalStore::quarantined()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    std::vector<Quarantined> out;
    QHash<QString, std::pair<QString, QString>> reasons;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT attempt_id, at, reason FROM quarantine"));
    exec(q, "reading the quarantine");
    // The reasons are gathered by id first and joined to the attempts afterwards. Both sides use
    // the id's text without braces; another form would find no reason.
    while (q.next())
        reasons.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    for (Attempt& a :
         sqlrows::readAttempts(db, kDialect, QStringLiteral("id IN (SELECT attempt_id FROM quarantine)"))) {
        const auto r = reasons.value(a.id.toString(QUuid::WithoutBraces));
        out.push_back({std::move(a), fromIsoTime(r.first), r.second});
    }
    return out;
}

int LocalStore::release(const std::vector<QUuid>& ids)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // An empty list means every attempt in quarantine, not none, so a caller with nothing selected
    // must not call this.
    if (ids.empty()) {
        q.prepare(QStringLiteral("DELETE FROM quarantine"));
        exec(q, "taking attempts out of quarantine");
        return q.numRowsAffected();
    }
    int n = 0;
    q.prepare(QStringLiteral("DELETE FROM quarantine WHERE attempt_id = ?"));
    for (const QUuid& id : ids) {
        q.addBindValue(id.toString(QUuid::WithoutBraces));
        exec(q, "taking an attempt out of quarantine");
        // An id that is not in quarantine adds 0, so the result counts the attempts really
        // released.
        n += q.numRowsAffected();
    }
    return n;
}

QString LocalStore::moveAside(const QString& file)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString aside = file + QStringLiteral(".damaged-") + stamp;
    // The database goes first: if it cannot be renamed, nothing has been moved. Its companions
    // then get the same new name with their suffix still last, which is how SQLite finds a journal
    // beside its database.
    if (!QFile::rename(file, aside))
        throw Exception(QCoreApplication::translate("Results", "не отложить повреждённый %1").arg(file));
    // A journal left beside a fresh file would be played back into it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFile::exists(file + QLatin1StringView(suffix)))
            QFile::rename(file + QLatin1StringView(suffix), aside + QLatin1StringView(suffix));
    return aside;
}

QString LocalStore::recover(const QString& file, const QString& why)
{
    // Threads that meet the same damage take turns: after the first has moved the file, the next
    // opens a new one at that path, finds it sound and returns an empty string.
    static std::mutex oneAtATime;
    std::lock_guard lock(oneAtATime);
    try {
        // The store lives only within the try block, so its connection is closed before the file
        // is renamed. A DamagedDatabase, or a check that does not answer "ok", leads on to
        // moveAside; other exceptions leave the function with the file in place.
        LocalStore store(file);
        QSqlDatabase db = QSqlDatabase::database(store.m_connection, false);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("PRAGMA quick_check"));
        exec(q, "checking the database");
        if (q.next() && q.value(0).toString() == QStringLiteral("ok"))
            return QString();
    } catch (const DamagedDatabase&) {
    }
    const QString aside = moveAside(file);
    const QString message =
        QCoreApplication::translate("Results", "%1 был повреждён (%2); он отложен в %3, начат новый")
            .arg(file, why, aside);
    qWarning("quiz: %s", qPrintable(message));
    return message;
}

QStringList LocalStore::damagedCopies(const QString& file)
{
    const QFileInfo info(file);
    QStringList copies;
    // The stamp runs from the year down to the millisecond at a fixed width, so sorting by name
    // puts the oldest copy first.
    for (const QFileInfo& f :
         info.dir().entryInfoList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name))
        if (!f.fileName().endsWith(QStringLiteral("-journal")))
            copies << f.absoluteFilePath();
    return copies;
}

FailureSummary LocalStore::failures()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    FailureSummary s;
    QSqlQuery q(db);
    // Runs the queries without throwing: if one fails, its fields keep their initial values, so a
    // summary can still be shown. The last failure is chosen by rowid, the order of insertion, so
    // a clock set back does not change it.
    if (q.exec(QStringLiteral("SELECT count(*) FROM failures")) && q.next())
        s.count = q.value(0).toInt();
    if (q.exec(QStringLiteral("SELECT at, message FROM failures ORDER BY rowid DESC LIMIT 1")) && q.next()) {
        s.last = fromIsoTime(q.value(0).toString());
        s.lastMessage = q.value(1).toString();
    }
    return s;
}

} // namespace results
