// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ReportWords.h"

#include <QLocale>

namespace results {

QString russianNumber(double value, int decimals)
{
    // Built on the first call and then reused. The language is fixed, so the system's locale does
    // not affect the report.
    static const QLocale russian(QLocale::Russian);
    return numberIn(russian, value, decimals);
}

QString numberIn(const QLocale& locale, double value, int decimals)
{
    QString s = locale.toString(value, 'f', decimals);
    // Only a leading hyphen is replaced, and only after formatting, so the locale's separators
    // stay as they are.
    if (s.startsWith(u'-'))
        s.replace(0, 1, QChar(0x2212)); // the minus sign, not a hyphen
    return s;
}

QString plural(int n, const QString& one, const QString& few, const QString& many)
{
    const int tens = n % 100, units = n % 10;
    // Tested before the units, because 11 to 14 take the third form whatever their last digit: 12
    // and 112 give many, while 22 gives few and 21 gives one.
    if (tens >= 11 && tens <= 14)
        return many;
    if (units == 1)
        return one;
    if (units >= 2 && units <= 4)
        return few;
    return many;
}

namespace reportparts {
namespace {

// The day is taken after the change to local time, so an attempt late in the evening by UTC may
// belong to the next day.
QString day(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Escaped for HTML, without the direction marks and controls a typed name could carry: the page
// is left to right, and a pupil's U+202E must not turn the names after it round.
QString esc(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == 0x200e || u == 0x200f || u == 0x061c || (u >= 0x202a && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069))
            continue;
        // A control character, a line break or a tab among them, becomes a space rather than
        // vanishing, so the words on either side stay apart.
        out += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    }
    // Double quotes are escaped as well, so the result also fits inside a double-quoted attribute,
    // as the charts' titles need.
    return out.toHtmlEscaped();
}

QString num(double v, int decimals)
{
    return russianNumber(v, decimals);
}

QString percent(double share)
{
    // The no-break space keeps the number and its sign on one line: 0.666 becomes 67 and the sign.
    return num(share * 100, 0) + kNbsp + u'%';
}

QString maybe(const std::optional<double>& v, int decimals)
{
    return v ? num(*v, decimals) : QStringLiteral("—");
}

QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString days(const QDateTime& from, const QDateTime& to)
{
    // Only the first date is checked. An invalid one gives an empty string, and two times on the
    // same local day give a single date.
    if (!from.isValid())
        return QString();
    const QString a = day(from), b = day(to);
    return a == b ? a : a + QStringLiteral("–") + b;
}

// The first words of a text, whole, up to about `room` characters.
QString firstWords(const QString& text, int room)
{
    // Line breaks and runs of spaces become single spaces, so the split below yields no empty
    // words.
    const QString t = text.simplified();
    if (t.size() <= room)
        return t;
    QString out;
    for (const QString& w : t.split(u' ')) {
        // The 1 is the space before the word. With room for 10, "alpha beta gamma" stops at "alpha
        // beta", as the third word would make 16.
        if (!out.isEmpty() && out.size() + 1 + w.size() > room)
            break;
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    // The first word is taken whatever its length, so a single long one is cut here. The ellipsis
    // comes on top of the room.
    if (out.size() > room)
        out = out.left(room);
    return out + QStringLiteral("…");
}

QString testName(const Summary& s)
{
    // Without a fingerprint the test counts as unidentified, even if a folder is known. Otherwise
    // the first question's words come first, then the folder, then the first 12 characters of the
    // fingerprint. The result is plain text, not yet escaped.
    if (s.testSha256.isEmpty())
        return QStringLiteral("тест не опознан");
    if (!s.firstQuestion.trimmed().isEmpty())
        return QStringLiteral("«%1»").arg(firstWords(s.firstQuestion, 60));
    return s.folder.isEmpty() ? QStringLiteral("тест %1").arg(s.testSha256.left(12)) : s.folder;
}

QString verdictWord(Verdict v)
{
    // There is no default label, so a compiler can warn when a verdict is added without its word.
    // Verdict::None ends in the dash.
    switch (v) {
    case Verdict::Good:
        return QStringLiteral("хорошо");
    case Verdict::Acceptable:
        return QStringLiteral("приемлемо");
    case Verdict::Weak:
        return QStringLiteral("слабо");
    case Verdict::CheckKey:
        return QStringLiteral("проверьте ответ");
    case Verdict::None:
        break;
    }
    return QStringLiteral("—");
}

// These are the class names the page's style has to define. They change together with it, unlike
// the words of verdictWord.
QString verdictClass(Verdict v)
{
    switch (v) {
    case Verdict::Good:
        return QStringLiteral("good");
    case Verdict::Acceptable:
        return QStringLiteral("fair");
    case Verdict::Weak:
        return QStringLiteral("weak");
    case Verdict::CheckKey:
        return QStringLiteral("check");
    case Verdict::None:
        break;
    }
    return QStringLiteral("none");
}

QString attemptsCount(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(
        plural(n, QStringLiteral("попытка"), QStringLiteral("попытки"), QStringLiteral("попыток")));
}

// «по 21 попытке», «по 5 попыткам»
QString overAttempts(int n)
{
    return QStringLiteral("по %1 %2")
        .arg(n)
        .arg(plural(n, QStringLiteral("попытке"), QStringLiteral("попыткам"), QStringLiteral("попыткам")));
}

// «закончена» agrees with its count: «1 закончена», «21 закончена», «12 закончены».
QString finishedCount(int n, bool finished)
{
    // The few and many forms are the same here, so plural only sets apart counts such as 1 and 21.
    return QStringLiteral("%1 %2%3").arg(n).arg(
        finished ? QString() : QStringLiteral("не "),
        plural(n, QStringLiteral("закончена"), QStringLiteral("закончены"), QStringLiteral("закончены")));
}

} // namespace reportparts
} // namespace results
