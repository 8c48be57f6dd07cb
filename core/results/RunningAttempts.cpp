// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/RunningAttempts.h"

#include "core/results/LocalStore.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>
#include <map>

namespace results {
namespace {

using sqlrows::exec;

// The bytes one question takes in a stored plan: four for its record number and one for each
// answer. A change of kAnswerCount changes the stored format, and plans already kept no longer
// decode as written.
constexpr int kPlanEntry = 4 + kAnswerCount;

// Packs the fields of the attempt that have no column of their own in the running table. The id,
// the login and the test's fingerprint are columns, so they are left out. readHeader must use the
// same keys.
QByteArray headerJson(const Attempt& a)
{
    QJsonObject o;
    o[QStringLiteral("fullName")] = a.fullName;
    o[QStringLiteral("host")] = a.host;
    o[QStringLiteral("pupilName")] = a.pupilName;
    o[QStringLiteral("pupilClass")] = a.pupilClass;
    o[QStringLiteral("started")] = a.started.toString(Qt::ISODateWithMs);
    o[QStringLiteral("questionsFolder")] = a.questionsFolder;
    o[QStringLiteral("recordedBy")] = a.recordedBy;
    o[QStringLiteral("examOptions")] = a.examOptions;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Does not fail on damaged JSON or a missing key: the text fields come out empty and the start
// time invalid. The id, login and fingerprint are left as the caller set them.
void readHeader(const QByteArray& json, Attempt& a)
{
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    a.fullName = o.value(QStringLiteral("fullName")).toString();
    a.host = o.value(QStringLiteral("host")).toString();
    a.pupilName = o.value(QStringLiteral("pupilName")).toString();
    a.pupilClass = o.value(QStringLiteral("pupilClass")).toString();
    a.started = QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODateWithMs);
    // This relabels the time without shifting it, so the stored text must already hold UTC.
    a.started.setTimeSpec(Qt::UTC);
    a.questionsFolder = o.value(QStringLiteral("questionsFolder")).toString();
    a.recordedBy = o.value(QStringLiteral("recordedBy")).toString();
    a.examOptions = o.value(QStringLiteral("examOptions")).toString();
}

// One transaction: all of `body` or nothing.
template <typename Body> void transaction(QSqlDatabase db, const char* what, Body body)
{
    // IMMEDIATE takes SQLite's write lock at once, so a busy database shows up here and not
    // halfway through the body. It stands outside the try, as there is nothing to roll back if it
    // fails. SQLite does not nest BEGIN, so a body must not call a method that opens a transaction
    // itself.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"), what);
    try {
        body();
        exec(db, QStringLiteral("COMMIT"), what);
    } catch (...) {
        // Run directly and its result ignored, so that a failed rollback cannot replace the error
        // being rethrown.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

// Writes one of two forms that decodePlan tells apart. A plan in file order is four bytes, the
// count with its top bit set: 30 becomes 80 00 00 1e in hex. Any other plan is a run of entries of
// kPlanEntry bytes, one per question.
QByteArray RunningAttempts::encodePlan(const exam::KeptPlan& kept)
{
    QByteArray out;
    // A negative inOrder means that the plan is the explicit list of questions.
    if (kept.inOrder >= 0) {
        const auto n = static_cast<std::uint32_t>(kept.inOrder) | 0x80000000u;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>((n >> shift) & 0xff));
        return out;
    }
    const std::vector<exam::PlannedQuestion>& plan = kept.questions;
    out.reserve(static_cast<qsizetype>(plan.size()) * kPlanEntry);
    for (const exam::PlannedQuestion& q : plan) {
        // The record number is written high byte first. It must not be negative, because
        // decodePlan drops the top bit. An answer position below zero is stored as 0xff.
        const auto r = static_cast<std::uint32_t>(q.record);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<char>((r >> shift) & 0xff));
        for (int at : q.answerAt)
            out.append(static_cast<char>(at < 0 ? 0xff : at));
    }
    return out;
}

exam::KeptPlan RunningAttempts::decodePlan(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Four bytes cannot be a list, since an entry holds answer bytes as well, so the length and
    // the top bit settle the form. The length is tested first, so empty input is not read and
    // decodes to an empty list.
    if (bytes.size() == 4 && (p[0] & 0x80)) {
        exam::KeptPlan inOrder;
        inOrder.inOrder =
            static_cast<int>(((std::uint32_t(p[0]) & 0x7f) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
        return inOrder;
    }
    // A length that is not a whole number of entries means a cut or foreign value, so nothing of
    // it is used.
    if (bytes.size() % kPlanEntry != 0)
        throw Exception(QStringLiteral("a running attempt's plan is damaged"));
    exam::KeptPlan kept;
    std::vector<exam::PlannedQuestion>& plan = kept.questions;
    plan.resize(static_cast<size_t>(bytes.size() / kPlanEntry));
    for (exam::PlannedQuestion& q : plan) {
        const std::uint32_t r = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        q.record = static_cast<int>(r & 0x7fffffff);
        for (int i = 0; i < kAnswerCount; ++i) {
            const int at = p[4 + i];
            // Only 0xff, for no position, or a position below kAnswerCount is accepted, so a
            // damaged byte cannot become an index out of range later.
            if (at != 0xff && at >= kAnswerCount)
                throw Exception(QStringLiteral("a running attempt's plan is damaged"));
            q.answerAt[static_cast<size_t>(i)] = static_cast<std::int8_t>(at == 0xff ? -1 : at);
        }
        p += kPlanEntry;
    }
    return kept;
}

// Keeps the test's bytes and the attempt's row in one transaction, so a stored attempt does not
// lack the test it needs to be resumed. a.test is dereferenced and must be set.
void RunningAttempts::begin(const RunningAttempt& a)
{
    // The false keeps Qt from opening the connection here: the store has to have it open already.
    // Qt also requires a connection to be used from the thread that created it.
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    transaction(db, "starting an attempt", [&] {
        QSqlQuery t(db);
        // OR IGNORE lets a second attempt at the same test begin when its bytes are already kept,
        // so attempts share one copy.
        t.prepare(QStringLiteral("INSERT OR IGNORE INTO running_tests (sha256, bytes) VALUES (?, ?)"));
        t.addBindValue(a.test->sha256);
        t.addBindValue(a.test->bytes);
        exec(t, "starting an attempt");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO running (id, login, test_sha256, header, plan, short_tail, "
                                 "deadline_ms, seen_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(a.header.id.toString(QUuid::WithoutBraces));
        q.addBindValue(a.header.login);
        q.addBindValue(a.test->sha256);
        q.addBindValue(QString::fromUtf8(headerJson(a.header)));
        q.addBindValue(encodePlan(a.plan));
        q.addBindValue(a.shortTail ? 1 : 0);
        // No deadline is stored as NULL and not as 0, so all() can tell it from a real time.
        q.addBindValue(a.deadlineMs ? QVariant(*a.deadlineMs) : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(a.seenMs);
        exec(q, "starting an attempt");
    });
}

// Adds the new judgements and moves the last seen time together: either both are kept or neither.
// The steps are only added, so the caller passes those not stored yet.
void RunningAttempts::judged(const QUuid& id, const std::vector<exam::Judgement>& steps, qint64 seenMs)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    const QString key = id.toString(QUuid::WithoutBraces);
    transaction(db, "keeping an answer", [&] {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO running_steps (attempt_id, seq, answer, is_right) VALUES (?, ?, ?, ?)"));
        // The statement is prepared once and bound anew for each step. With no steps the loop does
        // nothing and only the time is updated.
        for (const exam::Judgement& j : steps) {
            q.addBindValue(key);
            q.addBindValue(j.seq);
            q.addBindValue(j.answer);
            q.addBindValue(j.right ? 1 : 0);
            exec(q, "keeping an answer");
        }
        QSqlQuery s(db);
        s.prepare(QStringLiteral("UPDATE running SET seen_ms = ? WHERE id = ?"));
        s.addBindValue(seenMs);
        s.addBindValue(key);
        exec(s, "keeping an answer");
        // An UPDATE that matches no row is not an error in SQL, so the count is checked. Throwing
        // inside the body also rolls back the steps inserted above.
        if (s.numRowsAffected() != 1)
            throw Exception(QStringLiteral("the running attempt %1 is not in the store").arg(key));
    });
}

void RunningAttempts::seen(const QUuid& id, qint64 seenMs)
{
    // An empty list of steps leaves just the time to update, with the same check that the attempt
    // is in the store.
    judged(id, {}, seenMs);
}

void RunningAttempts::moveDeadline(const QUuid& id, std::optional<qint64> deadlineMs)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE running SET deadline_ms = ? WHERE id = ?"));
    // An empty value clears the deadline by writing NULL, the same form that begin() uses.
    q.addBindValue(deadlineMs ? QVariant(*deadlineMs) : QVariant(QMetaType(QMetaType::LongLong)));
    q.addBindValue(id.toString(QUuid::WithoutBraces));
    exec(q, "moving a deadline");
}

// Moves an attempt from the running table to the finished ones. The insert and the delete share a
// transaction, so after a crash the attempt is in one place or the other, neither lost nor
// doubled.
void RunningAttempts::finish(const Attempt& done, const QString& state)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    transaction(db, "writing an attempt", [&] {
        sqlrows::insertAttempt(db, LocalStore::dialect(), done, state);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM running WHERE id = ?"));
        q.addBindValue(done.id.toString(QUuid::WithoutBraces));
        exec(q, "writing an attempt");
        // Must follow the delete above, or the attempt's own row would still hold on to its test.
        // Bytes that another running attempt refers to stay.
        exec(
            db,
            QStringLiteral("DELETE FROM running_tests WHERE sha256 NOT IN (SELECT test_sha256 FROM running)"),
            "writing an attempt");
    });
}

// Reads the tests first and then the attempts, each with its header, plan and judged steps,
// ordered by id. An error in any of them throws, and no partial list is returned.
std::vector<RunningAttempt> RunningAttempts::all()
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    std::map<QString, std::shared_ptr<const exam::TestBytes>> tests;
    QSqlQuery t(db);
    t.prepare(QStringLiteral("SELECT sha256, bytes FROM running_tests"));
    exec(t, "reading the running attempts");
    while (t.next()) {
        auto bytes = std::make_shared<exam::TestBytes>();
        bytes->bytes = t.value(1).toByteArray();
        bytes->sha256 = t.value(0).toString();
        // A test whose bytes no longer give its fingerprint is not run over.
        if (QString::fromLatin1(QCryptographicHash::hash(bytes->bytes, QCryptographicHash::Sha256).toHex()) ==
            bytes->sha256)
            tests[bytes->sha256] = std::move(bytes);
    }
    std::vector<RunningAttempt> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, login, test_sha256, header, plan, short_tail, deadline_ms, seen_ms "
                             "FROM running ORDER BY id"));
    exec(q, "reading the running attempts");
    // One prepared statement serves each attempt in turn, with its id bound anew. The order by seq
    // returns the judgements in sequence whatever order the rows lie in.
    QSqlQuery s(db);
    s.prepare(
        QStringLiteral("SELECT seq, answer, is_right FROM running_steps WHERE attempt_id = ? ORDER BY seq"));
    while (q.next()) {
        RunningAttempt a;
        a.header.id = QUuid::fromString(q.value(0).toString());
        a.header.login = q.value(1).toString();
        a.header.testSha256 = q.value(2).toString();
        readHeader(q.value(3).toByteArray(), a.header);
        const auto test = tests.find(a.header.testSha256);
        // Also reached when the test's row exists but its bytes failed the fingerprint check
        // above. One such attempt ends the whole read.
        if (test == tests.end())
            throw Exception(QStringLiteral("the test of the running attempt %1 is not in the store")
                                .arg(q.value(0).toString()));
        // The pointer is shared, so several attempts at one test hold its bytes in memory once.
        a.test = test->second;
        a.plan = decodePlan(q.value(4).toByteArray());
        a.shortTail = q.value(5).toInt() != 0;
        // A NULL column leaves deadlineMs empty, which means no deadline.
        if (!q.value(6).isNull())
            a.deadlineMs = q.value(6).toLongLong();
        a.seenMs = q.value(7).toLongLong();
        s.addBindValue(q.value(0));
        exec(s, "reading the running attempts");
        while (s.next())
            a.judged.push_back(
                exam::Judgement{s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt() != 0});
        out.push_back(std::move(a));
    }
    return out;
}

// Counts only attempts still running: finish() removes the row, so finished ones are not included.
int RunningAttempts::countOn(const QString& login, const QString& testSha256)
{
    QSqlDatabase db = QSqlDatabase::database(m_store.m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM running WHERE login = ? AND test_sha256 = ?"));
    q.addBindValue(login);
    q.addBindValue(testSha256);
    exec(q, "counting attempts");
    return q.next() ? q.value(0).toInt() : 0;
}

// Takes the attempt by value and fills in its questions, totals and fingerprint from what the
// engine has judged. The other fields stay as they were passed. Questions not judged yet do not
// appear. The engine must hold a test, as its pointer is dereferenced.
Attempt finishedAttempt(Attempt a, const exam::AttemptEngine& engine)
{
    const exam::TestBytes& test = *engine.test();
    a.questions.clear();
    a.questions.reserve(engine.judged().size());
    for (const exam::Judgement& j : engine.judged()) {
        AskedQuestion q;
        q.seq = j.seq;
        const int record = engine.recordOf(j.seq);
        // A negative record marks the short piece at the end of the test, which cannot be read as
        // a whole record.
        if (record >= 0) {
            const TQuestionRec rec = test.record(record);
            // Records count from 0 in the engine and from 1 in the results, so record 0 is
            // question 1.
            q.recordNo = record + 1;
            q.recordHash = recordHash(QByteArrayView(recordBytes(rec), kRecordSize));
            q.firstLine = storedText(rec.QuestionLine1);
            q.rightAnswer = rec.RightAnswer;
        } else {
            // The short last record: its bytes as they are.
            q.recordNo = static_cast<int>(test.wholeRecords()) + 1;
            // Hashes what follows the last whole record. With 10 whole records the piece is number
            // 11 and starts at byte 10 * kRecordSize. Its first line and right answer keep their
            // defaults, since there is no full record to take them from.
            q.recordHash = recordHash(QByteArrayView(test.bytes).sliced(test.wholeRecords() * kRecordSize));
        }
        q.answer = j.answer;
        q.right = j.right;
        a.questions.push_back(std::move(q));
    }
    a.asked = engine.judgedCount();
    a.right = engine.rightCount();
    // Computed after the loop, because it covers the complete list of questions in the order they
    // were judged.
    a.fingerprint = sequenceHash(a.questions);
    return a;
}

} // namespace results
