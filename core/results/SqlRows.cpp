// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/SqlRows.h"

#include "core/runtime/Failures.h"

#include <QAtomicInt>
#include <QHash>
#include <QSqlError>
#include <QVariant>
#include <algorithm>
#include <array>

namespace results::sqlrows {
namespace {

const QString kAttemptColumns = QStringLiteral(
    "id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder, "
    "fingerprint, asked, right_count, mark, finished");
const QString kAnswerColumns =
    QStringLiteral("attempt_id, seq, record_no, record_hash, first_line, right_answer, answer, is_right");

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Qt SQL binds a null QString as NULL; a column that is never NULL gets the empty text.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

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
    throw Exception(message);
}

} // namespace

const char* const kAnswerScan = "attempt_id, seq, record_no, record_hash, first_line, right_answer, "
                                "coalesce(answer, 0), is_right";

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

void insertAttempt(QSqlDatabase& db, const Dialect& d, const Attempt& a, const QString& state)
{
    QSqlQuery q(db);
    const QString columns = state.isEmpty() ? kAttemptColumns : kAttemptColumns + QStringLiteral(", state");
    const int count = state.isEmpty() ? 14 : 15;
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
    q.addBindValue(a.mark ? QVariant(*a.mark) : QVariant(QMetaType(QMetaType::Int)));
    q.addBindValue(a.finished);
    if (!state.isEmpty())
        q.addBindValue(state);
    exec(q, "writing an attempt");

    if (a.questions.empty())
        return;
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
        row.addBindValue(question.answer ? QVariant(question.answer) : QVariant(QMetaType(QMetaType::Int)));
        row.addBindValue(question.right);
        exec(row, "writing an answer");
    }
}

std::vector<Attempt> readAttempts(QSqlDatabase& db, const Dialect& d, const QString& where,
                                  const QVariantList& binds)
{
    const QString condition = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1, login, full_name, host, pupil_name, pupil_class, %2, %3, "
                                  "questions_folder, fingerprint, asked, right_count, mark, finished "
                                  "FROM %4%5 ORDER BY started_at, id")
                       .arg(d.idColumn(QStringLiteral("id")), d.timeColumn(QStringLiteral("started_at")),
                            d.timeColumn(QStringLiteral("ended_at")), d.attempts, condition)))
        failure("reading attempts", q.lastError());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    exec(q, "reading attempts");

    std::vector<Attempt> attempts;
    QHash<QString, qsizetype> byId;
    while (q.next()) {
        Attempt a;
        const QString id = q.value(0).toString();
        a.id = QUuid::fromString(id);
        a.login = q.value(1).toString();
        a.fullName = q.value(2).toString();
        a.host = q.value(3).toString();
        a.pupilName = q.value(4).toString();
        a.pupilClass = q.value(5).toString();
        a.started = fromIsoTime(q.value(6).toString());
        a.ended = fromIsoTime(q.value(7).toString());
        a.questionsFolder = q.value(8).toString();
        a.fingerprint = q.value(9).toString();
        a.asked = q.value(10).toInt();
        a.right = q.value(11).toInt();
        if (!q.value(12).isNull())
            a.mark = q.value(12).toInt();
        a.finished = q.value(13).toBool();
        byId.insert(id, static_cast<qsizetype>(attempts.size()));
        attempts.push_back(std::move(a));
    }
    if (attempts.empty())
        return attempts;

    // Texts repeat from attempt to attempt, mostly at the same question number; each distinct
    // one is made once and shared.
    struct Seen
    {
        QByteArray bytes;
        QString text;
    };
    QHash<QByteArray, QString> texts;
    std::vector<std::array<Seen, 2>> lastAt; // by question number: hash, first line
    auto shared = [&](QByteArrayView bytes, int seq, int column) {
        if (seq >= 0 && seq < 4096) {
            if (static_cast<size_t>(seq) >= lastAt.size())
                lastAt.resize(static_cast<size_t>(seq) + 1);
            Seen& seen = lastAt[static_cast<size_t>(seq)][static_cast<size_t>(column)];
            if (seen.bytes == bytes)
                return seen.text;
        }
        const QByteArray key = bytes.toByteArray();
        auto it = texts.find(key);
        if (it == texts.end())
            it = texts.insert(key, QString::fromUtf8(bytes));
        if (seq >= 0 && seq < 4096)
            lastAt[static_cast<size_t>(seq)][static_cast<size_t>(column)] = {key, *it};
        return *it;
    };
    QByteArray lastId;
    Attempt* current = nullptr;
    d.scanAnswers(db, d.answers, [&](const AnswerRow& row) {
        if (row.attemptId != lastId) {
            lastId = row.attemptId.toByteArray();
            const auto it = byId.constFind(QString::fromLatin1(lastId));
            current = it == byId.constEnd() ? nullptr : &attempts[static_cast<size_t>(*it)];
        }
        // Answers of attempts the condition left out are skipped here rather than joined in
        // SQL: one pass over the answers stays fast.
        if (!current)
            return;
        AskedQuestion question;
        question.seq = row.seq;
        question.recordNo = row.recordNo;
        question.recordHash = shared(row.recordHash, row.seq, 0);
        question.firstLine = shared(row.firstLine, row.seq, 1);
        question.rightAnswer = row.rightAnswer;
        question.answer = row.answer;
        question.right = row.right;
        current->questions.push_back(std::move(question));
    });
    for (Attempt& a : attempts) {
        auto bySeq = [](const AskedQuestion& x, const AskedQuestion& y) { return x.seq < y.seq; };
        if (!std::is_sorted(a.questions.begin(), a.questions.end(), bySeq))
            std::sort(a.questions.begin(), a.questions.end(), bySeq);
    }
    return attempts;
}

QString newConnectionName(const char* kind)
{
    static QAtomicInt counter;
    return QStringLiteral("results-%1-%2").arg(QLatin1StringView(kind)).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace results::sqlrows
