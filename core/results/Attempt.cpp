// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Attempt.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>

namespace results {

namespace {

// A name as a reader tells it from another: without the signs that show nothing, its spaces
// single, case and the dots of ё aside.
QString nameKey(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category k = c.category();
        if (k != QChar::Other_Control && k != QChar::Other_Format)
            out += c == u'ё' ? QChar(u'е') : c == u'Ё' ? QChar(u'Е') : c;
    }
    // Spaces are joined after the invisible signs are gone, so two spaces with a zero-width sign
    // between them also become one.
    return out.simplified().toCaseFolded();
}

} // namespace

QString Attempt::accountName() const
{
    return fullName.isEmpty() ? login : fullName;
}

// Compares the names exactly first, which spares building the keys in the common case. A typed
// name made only of invisible signs has an empty key and counts as none; otherwise the name is
// returned as typed, not as its key.
QString Attempt::typedName() const
{
    if (pupilName.isEmpty())
        return QString();
    const QString account = accountName();
    if (pupilName == account)
        return QString();
    const QString key = nameKey(pupilName);
    return key.isEmpty() || key == nameKey(account) ? QString() : pupilName;
}

// Compares only the prefix, so a judge on any host counts; an empty field does not.
bool recordedByJudge(const Attempt& attempt)
{
    return attempt.recordedBy.startsWith(QLatin1StringView("quiz-judge@"));
}

QString uncheckedText()
{
    // The word of the files and the report, which are Russian: not translated.
    return QStringLiteral("не проверено");
}

QString recordHash(QByteArrayView record)
{
    return QString::fromLatin1(QCryptographicHash::hash(record, QCryptographicHash::Sha256).toHex());
}

// Hashes the 32 raw bytes of each record hash, not its hex text, so the case of the hex makes no
// difference but the order of the questions does. No questions give the SHA-256 of empty input,
// not an empty string.
QString sequenceHash(const std::vector<AskedQuestion>& questions)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const AskedQuestion& q : questions)
        h.addData(QByteArray::fromHex(q.recordHash.toLatin1()));
    return QString::fromLatin1(h.result().toHex());
}

// The "…" counts towards `max`, which must be at least 1: "abcdef" cut to 4 is "abc…". When the
// cut would split a surrogate pair, the result is one shorter.
QString cutText(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = max - 1;
    // Never half of a surrogate pair.
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.first(keep) + QChar(0x2026);
}

// Works on its own copy. A hash that is too long ends in "…" after the cut, so it can't equal a
// real one. The totals stay as they were even when question rows are cut off.
Attempt bounded(Attempt a)
{
    for (QString* name : {&a.login, &a.fullName, &a.host, &a.pupilName, &a.pupilClass})
        *name = cutText(*name, kMaxNameLength);
    a.questionsFolder = cutText(a.questionsFolder, kMaxFolderLength);
    a.fingerprint = cutText(a.fingerprint, kMaxHashLength);
    a.testSha256 = cutText(a.testSha256, kMaxHashLength);
    if (a.questions.size() > kMaxAskedQuestions)
        a.questions.resize(kMaxAskedQuestions);
    for (AskedQuestion& q : a.questions) {
        q.recordHash = cutText(q.recordHash, kMaxHashLength);
        q.firstLine = cutText(q.firstLine, kMaxLineLength);
    }
    return a;
}

// The filter looks at no questions, so it works the same when the source leaves them out. Inside
// the lambda `visit` is the caller's function, not this method. The source is held by reference
// and must outlive this object.
void FilteredSource::visit(bool withAnswers, const Visitor& visit)
{
    m_source.visit(withAnswers, [&](const Attempt& a) {
        if (matches(m_filter, a))
            visit(a);
    });
}

QString fileSha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    // A read error midway gives an empty string, so the hash of half a file never passes for that
    // of the whole.
    if (!h.addData(&f))
        return QString();
    return QString::fromLatin1(h.result().toHex());
}

// The time range takes in `from` but not `to`, so ranges laid end to end count an attempt on the
// border once.
bool matches(const Filter& filter, const Attempt& a)
{
    if (filter.from.isValid() && a.started < filter.from)
        return false;
    if (filter.to.isValid() && a.started >= filter.to)
        return false;
    // By the account alone: a name typed for a classmate must not bring the attempt under them.
    if (!filter.pupil.isEmpty() && !a.login.contains(filter.pupil, Qt::CaseInsensitive) &&
        !a.fullName.contains(filter.pupil, Qt::CaseInsensitive))
        return false;
    if (!filter.folder.isEmpty() && !a.questionsFolder.contains(filter.folder, Qt::CaseInsensitive))
        return false;
    if (!filter.test.isEmpty() && a.testSha256 != filter.test)
        return false;
    return true;
}

std::vector<Attempt> filtered(std::vector<Attempt> attempts, const Filter& filter)
{
    attempts.erase(std::remove_if(attempts.begin(), attempts.end(),
                                  [&](const Attempt& a) { return !matches(filter, a); }),
                   attempts.end());
    return attempts;
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back (the civil-days
// algorithms): the teacher's commands turn two times an attempt to and from text, and Qt's
// general parser and formatter cost more than all the rest of reading a row.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division in C++ rounds towards zero; the shift by 399 makes it round down for negative
    // years, so yoe stays within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. For 1970-01-01 the year is 1969, so era is 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year. The last term
    // is for the era's final day: 146096 - 100 + 4 - 1 = 145999 gives 399, where 146000 would give
    // 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<qint64>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

} // namespace

QString isoTime(const QDateTime& t)
{
    if (t.isValid()) {
        constexpr qint64 kDay = 86'400'000;
        const qint64 ms = t.toMSecsSinceEpoch();
        qint64 days = ms / kDay, rest = ms % kDay;
        // Before 1970 the remainder is negative: -1 ms gives day 0 and rest -1, corrected to day
        // -1 and 86399999, which is 1969-12-31T23:59:59.999Z.
        if (rest < 0) {
            rest += kDay;
            --days;
        }
        qint64 y;
        unsigned m, d;
        civilFromDays(days, y, m, d);
        // Only years that fit four digits are written here; others, and invalid times, go to Qt at
        // the end.
        if (y >= 1 && y <= 9999) {
            char text[24];
            char* p = text;
            // Fills a field from its last digit back, with leading zeros, then adds the separator.
            // The seven calls fill exactly 24 characters with no closing zero, hence the length
            // given to fromLatin1.
            auto put = [&](qint64 v, int digits, char after) {
                for (int i = digits - 1; i >= 0; --i, v /= 10)
                    p[i] = static_cast<char>('0' + v % 10);
                p += digits;
                *p++ = after;
            };
            put(y, 4, '-');
            put(m, 2, '-');
            put(d, 2, 'T');
            put(rest / 3'600'000, 2, ':');
            put(rest / 60'000 % 60, 2, ':');
            put(rest / 1000 % 60, 2, '.');
            put(rest % 1000, 3, 'Z');
            return QString::fromLatin1(text, 24);
        }
    }
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromIsoTime(QByteArrayView text)
{
    // The form the stores write, "YYYY-MM-DDTHH:MM:SS.mmmZ"; anything else goes to Qt's parser.
    static constexpr char kForm[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    bool canonical = text.size() == 24;
    // "d" in the form stands for a digit; every other character must match itself. The length is
    // checked first, so the loop never reads past a shorter text.
    for (qsizetype i = 0; canonical && i < 24; ++i)
        canonical = kForm[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == kForm[i];
    if (canonical) {
        auto number = [&](qsizetype at, int digits) {
            int v = 0;
            for (int i = 0; i < digits; ++i)
                v = v * 10 + (text[at + i] - '0');
            return v;
        };
        const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
        const int hh = number(11, 2), mm = number(14, 2), ss = number(17, 2), ms = number(20, 3);
        static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // A well-formed text may still name no real time: 2023-02-29 fails here, as 29 is more
        // than 28, and is left to Qt's parser.
        if (y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kMonthDays[m - 1] + (m == 2 && isLeap(y) ? 1 : 0) &&
            hh < 24 && mm < 60 && ss < 60) {
            const qint64 days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
            // `days` is 64-bit, which keeps the product from overflowing an int.
            // 1970-01-02T00:00:01.500Z gives 1 * 24 * 60 * 60000 + 1500 = 86401500.
            return QDateTime::fromMSecsSinceEpoch(((days * 24 + hh) * 60 + mm) * 60'000 + ss * 1000 + ms,
                                                  Qt::UTC);
        }
    }
    return fromIsoTime(QString::fromLatin1(text));
}

QDateTime fromIsoTime(const QString& text)
{
    // Tries the form with milliseconds, then the one without. A text with no zone is read as local
    // time and then converted to UTC; one that fits neither form gives an invalid time.
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t.toUTC();
}

} // namespace results
