// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/AttemptParams.h"

#include <QCoreApplication>

namespace results {

// Holds the two insert statements for an attempt and turns an Attempt into their parameters, in
// the text form PostgreSQL parses. attemptParams fills the single row of quiz.attempts, while
// answerParams packs the questions into parallel array literals, one per column. unsendable is the
// check to make beforehand, since the values built here would still carry a NUL. Both functions
// list their values in the order of $1, $2 and so on, and the counts in the header go with them,
// so a column added to a statement needs its value at the same place.
const char* const kAttemptStatement =
    "INSERT INTO quiz.attempts (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, "
    "questions_folder, fingerprint, asked, right_count, mark, finished, test_sha256, exam_options, "
    "ended_by_time) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17) ON CONFLICT DO "
    "NOTHING";
// unnest walks the seven arrays side by side: $2 = {1,2} and $8 = {t,f} give the rows (1, t) and
// (2, f), each with the attempt's id in front. The arrays must be equally long, as a shorter one
// would be filled up with NULLs.
const char* const kAnswersStatement =
    "INSERT INTO quiz.answers (attempt_id, seq, record_no, record_hash, first_line, right_answer, answer, "
    "is_right) SELECT $1::uuid, * FROM unnest($2::int[], $3::int[], $4::text[], $5::text[], $6::int[], "
    "$7::int[], $8::bool[]) ON CONFLICT DO NOTHING";

namespace {

ServerParam text(const QString& s)
{
    return s.toUtf8();
}

ServerParam textOrNull(const QString& s)
{
    return s.isEmpty() ? ServerParam() : text(s);
}

// Quotes one text for an array literal, so that commas, braces or the word NULL inside it stay
// text: a"b becomes "a\"b". Going byte by byte is enough, because no byte of a multi-byte UTF-8
// character equals a quote or a backslash.
QByteArray arrayElement(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    QByteArray e;
    e.reserve(utf8.size() + 2);
    e += '"';
    for (const char c : utf8) {
        if (c == '\\' || c == '"')
            e += '\\';
        e += c;
    }
    e += '"';
    return e;
}

// Joins the cells as they come, without escaping, so free text has to pass through arrayElement
// first. No questions give {}, from which unnest makes no rows.
template <typename Cell> ServerParam array(const std::vector<AskedQuestion>& questions, Cell cell)
{
    QByteArray out = "{";
    for (size_t i = 0; i < questions.size(); ++i) {
        if (i)
            out += ',';
        out += cell(questions[i]);
    }
    return out + '}';
}

} // namespace

// libpq passes text values as C strings, so a NUL would cut the value short without a word.
QString unsendable(const Attempt& a)
{
    const QChar nul(0);
    const std::pair<const char*, const QString*> fields[] = {
        {"login", &a.login},
        {"full_name", &a.fullName},
        {"host", &a.host},
        {"pupil_name", &a.pupilName},
        {"pupil_class", &a.pupilClass},
        {"questions_folder", &a.questionsFolder},
        {"fingerprint", &a.fingerprint},
        {"exam_options", &a.examOptions},
    };
    for (const auto& [name, value] : fields)
        if (value->contains(nul))
            return QCoreApplication::translate("Results",
                                               "в поле попытки %1 знак NUL, его сервер не сохранит")
                .arg(QLatin1StringView(name));
    for (const AskedQuestion& q : a.questions)
        if (q.firstLine.contains(nul) || q.recordHash.contains(nul))
            return QCoreApplication::translate("Results",
                                               "в вопросе %1 попытки знак NUL, его сервер не сохранит")
                .arg(q.seq);
    return QString();
}

std::vector<ServerParam> attemptParams(const Attempt& a)
{
    return {a.id.toString(QUuid::WithoutBraces).toLatin1(),
            text(a.login),
            text(a.fullName),
            text(a.host),
            textOrNull(a.pupilName),
            textOrNull(a.pupilClass),
            text(isoTime(a.started)),
            text(isoTime(a.ended)),
            text(a.questionsFolder),
            text(a.fingerprint),
            QByteArray::number(a.asked),
            QByteArray::number(a.right),
            a.mark ? ServerParam(QByteArray::number(*a.mark)) : ServerParam(),
            QByteArray(a.finished ? "t" : "f"),
            textOrNull(a.testSha256),
            text(a.examOptions),
            QByteArray(a.endedByTime ? "t" : "f")};
}

std::vector<ServerParam> answerParams(const Attempt& a)
{
    const auto& qs = a.questions;
    return {a.id.toString(QUuid::WithoutBraces).toLatin1(),
            array(qs, [](const AskedQuestion& q) { return QByteArray::number(q.seq); }),
            array(qs, [](const AskedQuestion& q) { return QByteArray::number(q.recordNo); }),
            array(qs, [](const AskedQuestion& q) { return arrayElement(q.recordHash); }),
            array(qs, [](const AskedQuestion& q) { return arrayElement(q.firstLine); }),
            array(qs, [](const AskedQuestion& q) { return QByteArray::number(q.rightAnswer); }),
            array(qs,
                  [](const AskedQuestion& q) {
                      // An answer of 0 goes out as an unquoted NULL, which the array parser reads
                      // as SQL NULL.
                      return q.answer ? QByteArray::number(q.answer) : QByteArray("NULL");
                  }),
            array(qs, [](const AskedQuestion& q) { return QByteArray(q.right ? "t" : "f"); })};
}

} // namespace results
