// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/SqlRows.h"

#include "core/runtime/Failures.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <array>

namespace results {

// Holds the SQL that the stores share: writing an attempt with its answers, reading attempts back
// in order, and turning driver errors into exceptions. What differs between databases comes in
// through a Dialect, and rows are read through the RowCursor it opens. visitAttempts fills one
// Attempt from a cursor over attempts and another over answers, hands it to the visitor and then
// reuses it. StoredAttempts puts that inside a transaction, begun by the first visit and rolled
// back by the destructor. Failed statements end in failure(), which picks the exception from the
// native error code.
ServerFault serverFault(QByteArrayView sqlstate)
{
    // Whole families are matched by prefix: 57P01, a shutdown by the administrator, counts as
    // unreachable, while 57014, a cancelled statement, falls through to Other.
    if (sqlstate.startsWith("08") || sqlstate.startsWith("57P"))
        return ServerFault::Unreachable;
    if (sqlstate.startsWith("28"))
        return ServerFault::Authentication;
    if (sqlstate == "42501")
        return ServerFault::Privilege;
    if (sqlstate == "3D000")
        return ServerFault::NoDatabase;
    // No table, or no schema "quiz" to find it in.
    if (sqlstate == "42P01" || sqlstate == "3F000")
        return ServerFault::NoSchema;
    return ServerFault::Other;
}

} // namespace results

namespace results::sqlrows {
namespace {

// insertAttempt binds its values in this order and counts 17 of them, so a new column needs a bind
// in the same place and a higher count. Reading has its own list, in visitAttempts.
const QString kAttemptColumns = QStringLiteral(
    "id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder, "
    "fingerprint, asked, right_count, mark, finished, test_sha256, exam_options, ended_by_time");
const QString kAnswerColumns =
    QStringLiteral("attempt_id, seq, record_no, record_hash, first_line, right_answer, answer, is_right");

// For columns where nothing given is stored as NULL; the NULL carries a text type. Reading turns
// it back into an empty string.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Qt SQL binds a null QString as NULL; a column that is never NULL gets the empty text.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// 3 gives "?, ?, ?".
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

[[noreturn]] void failure(const char* what, const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    const QString message = QStringLiteral("%1: %2").arg(QLatin1StringView(what), text);
    // SQLite's SQLITE_CORRUPT and SQLITE_NOTADB; the server's codes are five characters long.
    const QString code = e.nativeErrorCode();
    if (code == QStringLiteral("11") || code == QStringLiteral("26"))
        throw DamagedDatabase(message);
    // SQLITE_BUSY and SQLITE_LOCKED
    if (code == QStringLiteral("5") || code == QStringLiteral("6"))
        throw FileLocked(message);
    // 42501, for example, becomes a ServerRefused with the fault Privilege, and 23505 one with
    // Other.
    if (code.size() == 5) {
        const QByteArray sqlstate = code.toLatin1();
        throw ServerRefused(serverFault(sqlstate), sqlstate, message);
    }
    throw Exception(message);
}

// readAnswerRow takes its column numbers from this order. An answer of 0 is stored as NULL, and
// coalesce brings it back as 0. The text "attempt_id," has to stay as it is, since visitAttempts
// replaces exactly that with the dialect's own form.
const char* const kAnswerScan = "attempt_id, seq, record_no, record_hash, first_line, right_answer, "
                                "coalesce(answer, 0), is_right";

// A text read back, cut to its limit before more than that is decoded: a UTF-16 unit takes at
// most three bytes of UTF-8.
QString textOf(QByteArrayView bytes, qsizetype max)
{
    // With a limit of 10, no more than 30 bytes are decoded, however long the stored text is;
    // cutText then applies the limit itself.
    if (bytes.size() > max * 3)
        bytes = bytes.first(max * 3);
    return cutText(QString::fromUtf8(bytes), max);
}

// Texts repeat from attempt to attempt at the same question number: the last one seen at each
// number is kept, so that a repeat costs a comparison rather than a decode and an allocation.
class RepeatedTexts
{
public:
    // A slot remembers the text as cut when it was filled, so a column must be asked for with the
    // same `max` each time. readAnswerRow keeps to that: column 0 with the hash limit, column 1
    // with the line limit.
    QString at(QByteArrayView bytes, int seq, int column, qsizetype max)
    {
        // The number comes from the database. One outside 0 to 4095 is decoded without being
        // remembered, so that a huge value cannot swell the vector and a negative one cannot index
        // it.
        if (seq < 0 || seq >= 4096)
            return textOf(bytes, max);
        if (static_cast<size_t>(seq) >= m_last.size())
            m_last.resize(static_cast<size_t>(seq) + 1);
        Seen& seen = m_last[static_cast<size_t>(seq)][static_cast<size_t>(column)];
        // `valid` sets an unused slot apart from one that remembers an empty text, as both have
        // empty bytes. The bytes are copied because the view lasts no longer than the cursor's
        // row.
        if (!seen.valid || seen.bytes != bytes) {
            seen.bytes = bytes.toByteArray();
            seen.text = textOf(bytes, max);
            seen.valid = true;
        }
        return seen.text;
    }

private:
    struct Seen
    {
        bool valid = false;
        QByteArray bytes;
        QString text;
    };
    std::vector<std::array<Seen, 2>> m_last; // by question number: hash, first line
};

// The numbers follow the SELECT in visitAttempts, and the two must change together. `a` still
// holds the previous attempt, so each field is overwritten, the mark is reset and the questions
// are cleared.
void readAttemptRow(const RowCursor& r, Attempt& a, bool withRecordedBy)
{
    a.id = QUuid::fromString(QLatin1StringView(r.text(0)));
    a.login = textOf(r.text(1), kMaxNameLength);
    a.fullName = textOf(r.text(2), kMaxNameLength);
    a.host = textOf(r.text(3), kMaxNameLength);
    a.pupilName = textOf(r.text(4), kMaxNameLength);
    a.pupilClass = textOf(r.text(5), kMaxNameLength);
    a.started = fromIsoTime(r.text(6));
    a.ended = fromIsoTime(r.text(7));
    a.questionsFolder = textOf(r.text(8), kMaxFolderLength);
    a.fingerprint = textOf(r.text(9), kMaxHashLength);
    a.asked = r.integer(10);
    a.right = r.integer(11);
    a.mark.reset();
    if (!r.isNull(12))
        a.mark = r.integer(12);
    a.finished = r.integer(13) != 0;
    a.testSha256 = textOf(r.text(14), kMaxHashLength);
    // Rows from before the options were kept read as none, not by time.
    a.examOptions = r.isNull(15) ? QString() : textOf(r.text(15), kMaxNameLength);
    a.endedByTime = !r.isNull(16) && r.integer(16) != 0;
    // Column 17 is in the result only when the SELECT asked for it; reading it otherwise would go
    // past the last column.
    a.recordedBy = withRecordedBy ? textOf(r.text(17), kMaxNameLength) : QString();
    a.questions.clear();
}

// Column 0, the attempt's id, is left to the caller, which uses it to match rows. The answer is
// appended, so the questions keep the cursor's order by seq.
void readAnswerRow(const RowCursor& r, RepeatedTexts& texts, Attempt& a)
{
    AskedQuestion q;
    q.seq = r.integer(1);
    q.recordNo = r.integer(2);
    q.recordHash = texts.at(r.text(3), q.seq, 0, kMaxHashLength);
    q.firstLine = texts.at(r.text(4), q.seq, 1, kMaxLineLength);
    q.rightAnswer = r.integer(5);
    q.answer = r.integer(6);
    q.right = r.integer(7) != 0;
    a.questions.push_back(std::move(q));
}

} // namespace

// The default for cursors that cannot look rows up by key. visitAttempts calls it only when the
// dialect sets answersByKey.
void RowCursor::rerun(QByteArrayView)
{
    throw Exception(QCoreApplication::translate("Results", "эта база не ищет строки по ключу"));
}

void exec(QSqlQuery& query, const char* what)
{
    if (!query.exec())
        failure(what, query.lastError());
}

void exec(QSqlDatabase& db, const QString& statement, const char* what)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        failure(what, q.lastError());
}

// The attempt and its answers are separate statements and no transaction is begun here, so only
// one held by the caller makes them stand or fall together.
void insertAttempt(QSqlDatabase& db, const Dialect& d, const Attempt& attempt, const QString& state)
{
    const Attempt a = bounded(attempt);
    QSqlQuery q(db);
    QString columns = kAttemptColumns;
    // Has to match the number of names: 17, or 19 when both recorded_by and state are added. The
    // two are bound at the end in the same order as they are appended here.
    int count = 17;
    if (d.judgeColumns) {
        columns += QStringLiteral(", recorded_by");
        ++count;
    }
    if (!state.isEmpty()) {
        columns += QStringLiteral(", state");
        ++count;
    }
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                       .arg(d.attempts, columns, placeholders(count), d.onConflict)))
        failure("preparing an attempt", q.lastError());
    q.addBindValue(a.id.toString(QUuid::WithoutBraces));
    q.addBindValue(text(a.login));
    q.addBindValue(text(a.fullName));
    q.addBindValue(text(a.host));
    q.addBindValue(textOrNull(a.pupilName));
    q.addBindValue(textOrNull(a.pupilClass));
    q.addBindValue(isoTime(a.started));
    q.addBindValue(isoTime(a.ended));
    q.addBindValue(text(a.questionsFolder));
    q.addBindValue(text(a.fingerprint));
    q.addBindValue(a.asked);
    q.addBindValue(a.right);
    // A missing mark is stored as NULL, not as 0, and readAttemptRow tells the two apart.
    q.addBindValue(a.mark ? QVariant(*a.mark) : QVariant(QMetaType(QMetaType::Int)));
    q.addBindValue(a.finished);
    q.addBindValue(textOrNull(a.testSha256));
    q.addBindValue(text(a.examOptions));
    q.addBindValue(a.endedByTime);
    if (d.judgeColumns)
        q.addBindValue(textOrNull(a.recordedBy));
    if (!state.isEmpty())
        q.addBindValue(state);
    exec(q, "writing an attempt");

    if (a.questions.empty())
        return;
    // Prepared once and run for each question; after each run the binding starts again from the
    // first placeholder.
    QSqlQuery row(db);
    if (!row.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                         .arg(d.answers, kAnswerColumns, placeholders(8), d.onConflict)))
        failure("preparing an answer", row.lastError());
    const QString id = a.id.toString(QUuid::WithoutBraces);
    for (const AskedQuestion& question : a.questions) {
        row.addBindValue(id);
        row.addBindValue(question.seq);
        row.addBindValue(question.recordNo);
        row.addBindValue(text(question.recordHash));
        row.addBindValue(text(question.firstLine));
        row.addBindValue(question.rightAnswer);
        // 0 stands for no answer and goes in as NULL.
        row.addBindValue(question.answer ? QVariant(question.answer) : QVariant(QMetaType(QMetaType::Int)));
        row.addBindValue(question.right);
        exec(row, "writing an answer");
    }
}

void visitAttempts(QSqlDatabase& db, const Dialect& d, const Scan& scan, const Visitor& visit)
{
    const QString where = scan.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + scan.where;
    const QString recordedBy = d.judgeColumns ? QStringLiteral("recorded_by") : d.recordedByColumn;
    // All seven parts go in through a single arg() call, so a "%1" inside the scan's own SQL would
    // not be filled in. Sorting by id last settles ties between equal starts, which the pass over
    // the answers below depends on.
    const std::unique_ptr<RowCursor> rows =
        d.open(db, QStringLiteral("SELECT %1, login, full_name, host, pupil_name, pupil_class, %2, %3, "
                                  "questions_folder, fingerprint, asked, right_count, mark, finished, "
                                  "test_sha256, exam_options, ended_by_time%7 FROM %4%5 ORDER BY %6, id")
                       .arg(d.idColumn(QStringLiteral("id")), d.timeColumn(QStringLiteral("started_at")),
                            d.timeColumn(QStringLiteral("ended_at")), d.attempts, where, scan.order,
                            recordedBy.isEmpty() ? QString() : QStringLiteral(", ") + recordedBy)
                       .toUtf8());
    std::unique_ptr<RowCursor> answers;
    bool answerWaiting = false; // in one pass: the cursor is on a row not yet taken
    if (scan.answers && d.answersByKey) {
        answers = d.open(db, QStringLiteral("SELECT %1 FROM %2 WHERE attempt_id = ?1 ORDER BY seq")
                                 .arg(QLatin1StringView(kAnswerScan), d.answers)
                                 .toUtf8());
    } else if (scan.answers) {
        // The answers' columns and the attempts' have no name in common, so the scan's own SQL
        // serves the join unchanged.
        answers = d.open(db, QStringLiteral("SELECT %1 FROM %2 JOIN %3 ON %3.id = %2.attempt_id%4 "
                                            "ORDER BY %5, id, seq")
                                 .arg(QString::fromLatin1(kAnswerScan)
                                          .replace(QStringLiteral("attempt_id,"),
                                                   d.idColumn(QStringLiteral("attempt_id")) + u','),
                                      d.answers, d.attempts, where, scan.order)
                                 .toUtf8());
        // The first answer is fetched ahead, so that the loop below can look at its attempt before
        // taking it.
        answerWaiting = answers->next();
    }
    RepeatedTexts texts;
    Attempt a;
    while (rows->next()) {
        readAttemptRow(*rows, a, !recordedBy.isEmpty());
        if (answers && d.answersByKey) {
            answers->rerun(rows->text(0));
            while (answers->next()) {
                // Answers beyond the limit are read and dropped.
                if (a.questions.size() < kMaxAskedQuestions)
                    readAnswerRow(*answers, texts, a);
            }
        } else if (answers) {
            const QByteArrayView id = rows->text(0);
            // Both cursors run in the same order, so one pass is enough. With attempts A, B and C
            // and answer rows A1, A2 and C1, A takes two rows and the cursor rests on C1; B does
            // not match and stays empty; C then takes it. Rows over the limit must still be
            // stepped over, or the cursor would rest on A and nothing after it would match.
            while (answerWaiting && answers->text(0) == id) {
                if (a.questions.size() < kMaxAskedQuestions)
                    readAnswerRow(*answers, texts, a);
                answerWaiting = answers->next();
            }
        }
        // The visitor may move the attempt away, as readAttempts does, because the next row fills
        // it afresh.
        visit(a);
    }
}

std::vector<Attempt> readAttempts(QSqlDatabase& db, const Dialect& d, const QString& where)
{
    std::vector<Attempt> attempts;
    Scan scan;
    scan.where = where;
    visitAttempts(db, d, scan, [&](Attempt& a) { attempts.push_back(std::move(a)); });
    return attempts;
}

StoredAttempts::StoredAttempts(const QString& connection, const Dialect& d, const Scan& scan)
    : m_connection(connection), m_dialect(d), m_scan(scan)
{
}

StoredAttempts::~StoredAttempts()
{
    // Without a visit no transaction was begun, and there is none to end.
    if (!m_reading)
        return;
    // Nothing was written: ending the read cannot lose anything.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // QSqlQuery's own exec reports failure by its return value, ignored here; the exec() above
    // would throw out of a destructor.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

// The first call begins the transaction and later calls stay in it, so under the server's
// REPEATABLE READ a second pass sees the same attempts as the first.
void StoredAttempts::visit(bool withAnswers, const AttemptSource::Visitor& visit)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!m_reading) {
        exec(db, m_dialect.readBegin, "reading attempts");
        // Set only once the begin has succeeded, so that a failed one leaves the destructor
        // nothing to roll back.
        m_reading = true;
    }
    // Changed in a copy, so that one pass's choice about answers does not carry over to the stored
    // scan.
    Scan scan = m_scan;
    scan.answers = withAnswers;
    visitAttempts(db, m_dialect, scan, [&](Attempt& a) { visit(a); });
}

// Qt keeps connections by name for the whole process, and reusing a name would replace the earlier
// connection. The counter is shared by all kinds: "server" may get results-server-0 and the next
// name, whatever its kind, ends in 1.
QString newConnectionName(const char* kind)
{
    static QAtomicInt counter;
    return QStringLiteral("results-%1-%2").arg(QLatin1StringView(kind)).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace results::sqlrows
