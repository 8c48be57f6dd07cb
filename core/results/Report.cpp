// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Report.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <set>

namespace results {
namespace {

// The mark colours of the quiz window, darkened where white text or a white page needs it.
const char* const kMarkColour[6] = {"#9e9e9e", "#9e9e9e", "#d32f2f", "#1e4fd8", "#e0b000", "#2e7d32"};
// The charts write these straight into SVG fill attributes, so they repeat colours that kStyle
// gives the right answer and a mark of 2; a change there needs the same change here.
const char* const kRightColour = "#2e7d32";
const char* const kFlagColour = "#d32f2f";
// Joins a number to its percent sign, so a line never breaks between them.
const QChar kNbsp(0x00a0);

// Escaped for HTML, without the direction marks and controls a typed name could carry: the page
// is left to right, and a pupil's U+202E must not turn the names after it round.
QString esc(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Dropped outright, not replaced by a space: these characters have no width, and a space
        // would split the word they stand in.
        if (u == 0x200e || u == 0x200f || u == 0x061c || (u >= 0x202a && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069))
            continue;
        // A tab or line break between two words becomes a space, so the words do not run together.
        out += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    }
    // Escaping comes last and also covers the double quote, so the result fits a double-quoted
    // attribute such as title as well as running text. Text that has been through here must not go
    // through again, or its ampersands would show as entities.
    return out.toHtmlEscaped();
}

QString num(double v, int decimals = 2)
{
    return russianNumber(v, decimals);
}

// Takes a share from 0 to 1, not a percentage: 0.756 gives 76, a no-break space and the sign.
QString percent(double share)
{
    return num(share * 100, 0) + kNbsp + u'%';
}

// A dash means there is no figure, which a reader must be able to tell from a real zero.
QString maybe(const std::optional<double>& v, int decimals = 2)
{
    return v ? num(*v, decimals) : QStringLiteral("—");
}

QString day(const QDateTime& t)
{
    // The date is the one on this computer's clock, so an attempt near midnight can fall on
    // another day than its stored time zone would give.
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString days(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid())
        return QString();
    const QString a = day(from), b = day(to);
    // The written dates are compared, not the times: attempts at 09:00 and 14:00 of one day give a
    // single date.
    return a == b ? a : a + QStringLiteral("–") + b;
}

// The first words of a text, whole, up to about `room` characters.
QString firstWords(const QString& text, int room)
{
    // Line breaks and runs of spaces become single spaces first, so the length is counted on what
    // will be shown and the split yields no empty words.
    const QString t = text.simplified();
    if (t.size() <= room)
        return t;
    QString out;
    for (const QString& w : t.split(u' ')) {
        // The 1 is the space before the next word. With room 10, «Столица древней Руси» takes
        // «Столица» (7), then 7 + 1 + 7 = 15 is too long and the loop stops. The first word is
        // taken whatever its length.
        if (!out.isEmpty() && out.size() + 1 + w.size() > room)
            break;
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    // Reached when the first word alone is longer than the room; it is cut, since otherwise one
    // endless word would stretch the layout.
    if (out.size() > room)
        out = out.left(room);
    // The ellipsis is added on top of the room, so a shortened text can be one character longer
    // than asked.
    return out + QStringLiteral("…");
}

// Returns plain text, not HTML: render joins it into the title before escaping, and the other
// callers escape it themselves.
QString testName(const Summary& s)
{
    // Checked before the question and the folder: attempts without a fingerprint may come from
    // different tests, so neither would truly name the group.
    if (s.testSha256.isEmpty())
        return QStringLiteral("тест не опознан");
    if (!s.firstQuestion.trimmed().isEmpty())
        return QStringLiteral("«%1»").arg(firstWords(s.firstQuestion, 60));
    // With no question text the folder serves as the name, and with no folder the first 12
    // characters of the fingerprint do, enough to tell tests apart by eye.
    return s.folder.isEmpty() ? QStringLiteral("тест %1").arg(s.testSha256.left(12)) : s.folder;
}

QString verdictWord(Verdict v)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a verdict is added. verdictClass needs the same addition.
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

// These names are the td classes of kStyle, so a rename must be made in both places. «none» has no
// rule there and keeps the look of a plain cell.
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

// `unchecked`: no judge recorded it where judges record; its figures are the pupil's program's.
// `exam`: the options it ran under and whether its time ran out, told after the mark.
QString markCell(const std::optional<int>& mark, bool finished, bool unchecked = false,
                 const QString& exam = QString())
{
    // Built before the mark is looked at, so all three kinds of cell below carry it. `exam` goes
    // in as ready HTML: whoever passes it must have escaped any text in it, as examNote does.
    const QString note =
        (unchecked ? QStringLiteral(" <span class=\"unchecked\">%1</span>").arg(uncheckedText())
                   : QString()) +
        exam;
    // Comes before the mark check, so an unfinished attempt shows as unfinished even if it holds a
    // mark.
    if (!finished)
        return QStringLiteral("<td class=\"mark m0\">не закончена%1</td>").arg(note);
    // kStyle has colours for marks 2 to 5; anything else, or no mark at all, gets a dash and no
    // colour class.
    if (!mark || *mark < 2 || *mark > 5)
        return QStringLiteral("<td class=\"mark\">—%1</td>").arg(note);
    return QStringLiteral("<td class=\"mark m%1\">%1%2</td>").arg(*mark).arg(note);
}

// Gives HTML for markCell: each span starts with a space that parts it from the mark, and the
// result is empty when the attempt had neither options nor a timeout. The options text is escaped
// here because markCell does not do it.
QString examNote(const PupilRow& p)
{
    QString out;
    if (p.endedByTime)
        out += QStringLiteral(" <span class=\"timeup\">время вышло</span>");
    if (!p.examOptions.isEmpty())
        out += QStringLiteral(" <span class=\"options\">(%1)</span>").arg(esc(p.examOptions));
    return out;
}

// Gives HTML, already escaped. `c` must be a valid index into the question's answer texts; it is
// not checked here.
QString answerLabel(const QuestionStats& q, int c)
{
    const QString text = q.answerTexts[static_cast<size_t>(c)].trimmed();
    // The text is shortened first and escaped after, so the cut cannot fall inside an entity such
    // as the one for an ampersand.
    return text.isEmpty() ? QString::number(c)
                          : QStringLiteral("%1 «%2»").arg(c).arg(esc(firstWords(text, 40)));
}

// The printed choice bar's width (the print style's .cb, 200 px on screen): a count is written in
// its segment when it fits there.
constexpr int kChoicesPrinted = 150;

// Writes one report. Each part appends its HTML to m_out in the order it is called, and flush
// passes the buffer to the sink, so the order of the calls is the order of the page and nothing
// can be inserted earlier afterwards.
class Page
{
public:
    Page(const ReportInfo& info, const std::function<void(QByteArrayView)>& sink) : m_info(info), m_sink(sink)
    {
    }
    void render(const std::vector<Summary>& sections);

private:
    void section(const Summary& s, int n);
    void figures(const Summary& s);
    void marksChart(const Summary& s);
    void facilityChart(const Summary& s);
    void facilityPart(const Summary& s, int first, int end);
    void questionsTable(const Summary& s);
    void answersTable(const Summary& s);
    void choicesBar(const QuestionStats& q);
    void classesTable(const Summary& s);
    void pupilsTable(const Summary& s);
    void grid(const Summary& s);

    // Hands on what is written so far, once it is big enough: a page of many pupils is never held.
    void flush(bool all = false)
    {
        // The limit is 65536 characters, or 1 with `all`, so the last call sends any remainder and
        // an empty buffer never reaches the sink.
        if (m_out.size() < (all ? 1 : 1 << 16))
            return;
        // The view points into a temporary that lives for this call, so a sink that keeps the
        // bytes must copy them, as htmlReport's does.
        m_sink(m_out.toUtf8());
        m_out.clear();
    }

    // This and the sink are references, not copies: both must outlive the Page.
    const ReportInfo& m_info;
    const std::function<void(QByteArrayView)>& m_sink;
    QString m_out;
};

// The class names here are written by the code in this file: m2 to m5 by markCell, a0 to a5 and
// a-ok by choicesBar and the legend, the verdicts by verdictClass. The first rule asks browsers to
// print background colours, which they otherwise tend to drop and on which the marks and bars
// depend. The print width of .cb has to stay equal to kChoicesPrinted.
const char* const kStyle =
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "body{font-family:sans-serif;margin:24px;color:#222;background:#fff;overflow-wrap:anywhere}"
    "h1{font-size:22px}h2{font-size:19px;margin-top:36px;padding-top:10px;border-top:3px solid #9aa3b2}"
    "h3{font-size:16px;margin:22px 0 8px}"
    ".scroll{overflow-x:auto;max-width:100%}"
    "table{border-collapse:collapse;font-size:13px;width:100%}"
    "th,td{border:1px solid #ccc;padding:3px 6px;text-align:left;vertical-align:middle;overflow-wrap:normal}"
    "th{background:#f0f0f0}td.n{text-align:right;white-space:nowrap}"
    "thead{display:table-header-group}tr,tbody.q{break-inside:avoid;page-break-inside:avoid}"
    "tr.flag td{background:#fdecea}"
    ".tech{font-size:11px;color:#555}td.tech{overflow-wrap:anywhere}"
    "td.mark{text-align:center;font-weight:bold;white-space:nowrap}"
    "td.m0{background:#eee;color:#555;font-weight:normal}"
    "td.m2{background:#d32f2f;color:#fff}td.m3{background:#1e4fd8;color:#fff}"
    "td.m4{background:#e0b000;color:#222}td.m5{background:#2e7d32;color:#fff}"
    "td.good{color:#1b5e20}td.fair{color:#555}td.weak{color:#8a5a00}td.check{color:#b71c1c;font-weight:bold}"
    "svg{max-width:100%;height:auto}svg.facility{display:block}svg text{font:12px sans-serif;fill:#222}"
    // Wrong answers are told apart by pattern as well as shade, so a black-and-white print keeps
    // them; the counts sit on white so a pattern never hides them.
    ".cb{display:flex;width:200px;height:18px;overflow:hidden}"
    ".cb span{flex:none;height:18px;box-sizing:border-box;border-right:1px solid #fff;text-align:center;"
    "font:bold 11px/18px sans-serif;overflow:hidden;white-space:nowrap}"
    ".cb b{background:#fff;color:#222;padding:0 2px;border-radius:2px}"
    ".key{white-space:nowrap;margin-right:10px}.key i{display:inline-block;width:24px;height:12px;"
    "vertical-align:-1px;margin-right:3px;border:1px solid #999}"
    ".a-ok{background:#2e7d32}.cb .a-ok b{background:none;color:#fff}.a0{background:#f2f2f2}"
    ".a1{background:repeating-linear-gradient(45deg,#4a5363 0 1.5px,#d5dae2 1.5px 5px)}"
    ".a2{background:radial-gradient(circle,#4a5363 1.3px,#0000 1.7px) 0 0/6px 6px,#d5dae2}"
    ".a3{background:repeating-linear-gradient(45deg,#4a5363 0 1px,#0000 1px 5px),"
    "repeating-linear-gradient(-45deg,#4a5363 0 1px,#d5dae2 1px 5px)}"
    ".a4{background:repeating-linear-gradient(0deg,#4a5363 0 1.5px,#d5dae2 1.5px 5px)}"
    ".a5{background:repeating-linear-gradient(90deg,#4a5363 0 1.5px,#d5dae2 1.5px 5px)}"
    "table.grid{width:auto;font-size:12px}table.grid td,table.grid th{padding:1px 3px;text-align:center}"
    "table.grid td.who{text-align:left;white-space:nowrap}"
    // The pupil's name stays in sight while a wide table scrolls.
    "td.who{white-space:nowrap}@media screen{td.who,table.grid th:first-child,table.pupils th:first-child{"
    "position:sticky;left:0;background:#fff;box-shadow:1px 0 #ccc}"
    "table.grid th:first-child,table.pupils th:first-child{background:#f0f0f0}}"
    "td.r{color:#1b5e20}td.w{color:#b71c1c;font-weight:bold}td.x{color:#999}"
    "tbody.q th{background:#f7f7f7;font-weight:normal}"
    ".note{color:#555;font-size:13px;max-width:900px}.few{font-weight:bold;color:#8a5a00}"
    "code.sha{font-size:11px;overflow-wrap:anywhere}"
    "@page{size:A4;margin:12mm}"
    "@media print{body{margin:0;font-size:12px}h2{break-before:page;margin-top:0}"
    "h2.first{break-before:auto}h3{break-after:avoid}"
    "table{font-size:10px}th,td{padding:2px 4px}.scroll{overflow:visible}"
    ".cb{width:150px}table.grid{font-size:9px}table.grid td,table.grid th{padding:0 2px}"
    "svg.marks{max-height:60mm;width:auto}h3+p.note{break-after:avoid}}"
    "@media screen{table.questions{min-width:860px}table.pupils{min-width:760px}table.questions "
    "th{white-space:nowrap}td.qt{min-width:16em}}"
    "@media print{.note{font-size:10px}}"
    "@media (max-width:600px){body{margin:8px}h1{font-size:19px}}";

} // namespace

QString russianNumber(double value, int decimals)
{
    // Static, so the locale is looked up once and not for every number in a long table.
    static const QLocale russian(QLocale::Russian);
    QString s = russian.toString(value, 'f', decimals);
    // The hyphen can only be the first character of a fixed-point number, so checking the start is
    // enough: -0.1 with two decimals becomes «−0,10».
    if (s.startsWith(u'-'))
        s.replace(0, 1, QChar(0x2212)); // the minus sign, not a hyphen
    return s;
}

// Picks the Russian noun form for a count: 1 and 21 take `one`, 2 and 34 take `few`, 0, 5 and 11
// take `many`.
QString plural(int n, const QString& one, const QString& few, const QString& many)
{
    const int tens = n % 100, units = n % 10;
    // Must come before the checks of the last digit: 11 ends in 1 and 112 in 2, yet both take
    // `many`.
    if (tens >= 11 && tens <= 14)
        return many;
    if (units == 1)
        return one;
    if (units >= 2 && units <= 4)
        return few;
    return many;
}

namespace {

QString attemptsCount(int n)
{
    return QStringLiteral("%1 %2").arg(n).arg(
        plural(n, QStringLiteral("попытка"), QStringLiteral("попытки"), QStringLiteral("попыток")));
}

// «по 21 попытке», «по 5 попыткам»
QString overAttempts(int n)
{
    // After «по» the noun has just one plural form, so `few` and `many` are given the same word.
    return QStringLiteral("по %1 %2")
        .arg(n)
        .arg(plural(n, QStringLiteral("попытке"), QStringLiteral("попыткам"), QStringLiteral("попыткам")));
}

// «закончена» agrees with its count: «1 закончена», «21 закончена», «12 закончены».
QString finishedCount(int n, bool finished)
{
    // The short participle also has a single plural form, hence the repeated word. With `finished`
    // false the count is the same and only «не » is put before the word.
    return QStringLiteral("%1 %2%3").arg(n).arg(
        finished ? QString() : QStringLiteral("не "),
        plural(n, QStringLiteral("закончена"), QStringLiteral("закончены"), QStringLiteral("закончены")));
}

} // namespace

void Page::render(const std::vector<Summary>& sections)
{
    // Twice the size at which flush empties the buffer, so text added past that limit mostly fits
    // without a new allocation.
    m_out.reserve(1 << 17);
    // A set, so a class that took several of the tests is named once, and the names come out
    // sorted.
    std::set<QString> groups;
    QDateTime from, to;
    int attempts = 0;
    for (const Summary& s : sections) {
        groups.insert(s.groups.begin(), s.groups.end());
        // The period runs from the earliest start to the latest end over all sections. A section
        // without a valid date is passed over; compared as it is, it could wrongly become the
        // earliest.
        if (s.from.isValid() && (!from.isValid() || s.from < from))
            from = s.from;
        if (s.to.isValid() && (!to.isValid() || s.to > to))
            to = s.to;
        attempts += s.attempts;
    }
    // The parts are kept as plain text and escaped once, together, when the title is written;
    // escaping them here too would do it twice.
    QStringList parts;
    if (sections.size() == 1)
        parts << testName(sections.front());
    else if (sections.size() > 1)
        parts << QStringLiteral("%1 %2")
                     .arg(sections.size())
                     .arg(plural(static_cast<int>(sections.size()), QStringLiteral("тест"),
                                 QStringLiteral("теста"), QStringLiteral("тестов")));
    if (!groups.empty())
        parts << QStringList(groups.begin(), groups.end()).join(QStringLiteral(", "));
    if (from.isValid())
        parts << days(from, to);
    // Parts that are not known are simply absent: three tests taken by two classes give
    // «Результаты: 3 теста — 7А, 7Б — » and the dates, and no attempts at all give the plain
    // title.
    const QString title = parts.isEmpty()
                              ? QStringLiteral("Результаты опроса")
                              : QStringLiteral("Результаты: ") + parts.join(QStringLiteral(" — "));

    m_out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                            "<title>%1</title><style>")
                 .arg(esc(title));
    // Added by itself, after the arg call, so arg never searches the style for place markers. It
    // is read byte by byte as Latin-1, so kStyle has to stay plain ASCII.
    m_out += QLatin1StringView(kStyle);
    m_out += QStringLiteral("</style></head><body><h1>%1</h1>").arg(esc(title));
    // The four values go in through one arg call, which fills all markers at once: a «%2» inside
    // the source or selection text stays text.
    m_out += QStringLiteral("<p class=\"note\">Источник: %1. %2Составлено %3. Всего %4.</p>")
                 .arg(esc(m_info.source),
                      m_info.selection.isEmpty() ? QString()
                                                 : QStringLiteral("Отбор: %1. ").arg(esc(m_info.selection)),
                      localTime(m_info.made), attemptsCount(attempts));
    // An empty report is still a complete page, with its heading, source and a total of 0
    // attempts.
    if (sections.empty())
        m_out += QStringLiteral("<p>Попыток нет.</p>");
    // A single test needs no list of contents. The links count from 1 and must match the ids that
    // section writes from its `n`.
    if (sections.size() > 1) {
        m_out += QStringLiteral("<p>Тесты:</p><ol class=\"tests\">");
        for (size_t i = 0; i < sections.size(); ++i)
            m_out += QStringLiteral("<li><a href=\"#test-%1\">%2</a>, %3, %4</li>")
                         .arg(i + 1)
                         .arg(esc(testName(sections[i])), days(sections[i].from, sections[i].to),
                              attemptsCount(sections[i].attempts));
        m_out += QStringLiteral("</ol>");
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        section(sections[i], static_cast<int>(i) + 1);
        // Between sections the buffer holds whole elements. pupilsTable flushes between its rows
        // as well, since one section alone can be large.
        flush();
    }
    m_out += QStringLiteral("</body></html>\n");
    // Without this the end of the page, usually less than the flush limit, would never reach the
    // sink.
    flush(true);
}

void Page::section(const Summary& s, int n)
{
    // In print every h2 starts a new page, except one of class «first»: the first test stays under
    // the page's heading and does not leave a nearly blank sheet.
    m_out += QStringLiteral("<section class=\"test\" id=\"test-%1\"><h2%2>Тест %1: %3</h2>")
                 .arg(n)
                 .arg(n == 1 ? QStringLiteral(" class=\"first\"") : QString(), esc(testName(s)));
    // Each fact is added when it is known, and is escaped as it is added, so the joined line goes
    // out as it is.
    QStringList meta;
    if (!s.folder.isEmpty())
        meta << QStringLiteral("Папка: %1.").arg(esc(s.folder));
    if (s.from.isValid())
        meta << QStringLiteral("Даты: %1.").arg(days(s.from, s.to));
    if (!s.groups.isEmpty())
        meta << QStringLiteral("%1: %2.").arg(s.groups.size() == 1 ? QStringLiteral("Класс")
                                                                   : QStringLiteral("Классы"),
                                              esc(s.groups.join(QStringLiteral(", "))));
    // Given in full here, since the heading may hold just its first 60 characters or so.
    if (!s.firstQuestion.isEmpty())
        meta << QStringLiteral("Первый вопрос: «%1».").arg(esc(s.firstQuestion));
    m_out += QStringLiteral("<p>%1</p>").arg(meta.join(u' '));
    if (s.testSha256.isEmpty())
        m_out += QStringLiteral("<p class=\"note\">Эти попытки записаны, когда программа ещё не запоминала, "
                                "какой файл вопросов был открыт; в них могут быть смешаны разные тесты.</p>");
    else
        m_out += QStringLiteral("<p class=\"tech\">Отпечаток файла вопросов (SHA-256, для --test): "
                                "<code class=\"sha\">%1</code></p>")
                     .arg(s.testSha256);
    if (s.fewAttempts)
        m_out += QStringLiteral("<p class=\"few\">⚠ мало попыток: числа приблизительные (%1, "
                                "надёжнее от %2).</p>")
                     .arg(finishedCount(s.finished, true))
                     .arg(kEnoughAttempts);
    figures(s);
    m_out += QStringLiteral("<h3>Оценки</h3>");
    marksChart(s);
    // Pairs of a class and the names in it.
    if (!s.gotTwo.empty()) {
        // A line per class when there are several, so a long list stays readable.
        QStringList lines;
        // The class name is left out when the whole test has at most one class. If two classes
        // took it and only one has pupils with a 2, the name stays, or the reader could not tell
        // which class is meant.
        for (const auto& [group, names] : s.gotTwo)
            lines << (s.gotTwo.size() == 1 && s.groups.size() <= 1
                          ? QString()
                          : QStringLiteral("%1: ").arg(group.isEmpty() ? QStringLiteral("без класса")
                                                                       : esc(group))) +
                         esc(names.join(QStringLiteral(", ")));
        // A single line follows the label directly; several start below it, so the class names
        // line up.
        m_out += QStringLiteral("<p class=\"two\"><b>получили 2:</b>%1%2</p>")
                     .arg(lines.size() > 1 ? QStringLiteral("<br>") : QStringLiteral(" "),
                          lines.join(QStringLiteral("<br>")));
    }
    classesTable(s);
    m_out += QStringLiteral("<h3>Вопросы</h3>");
    // Question figures need finished attempts. The pupils' table below is written regardless, so
    // unfinished attempts still appear in the report.
    if (s.questions.empty()) {
        m_out += QStringLiteral("<p>Нет законченных попыток с вопросами.</p>");
    } else {
        facilityChart(s);
        questionsTable(s);
        answersTable(s);
    }
    pupilsTable(s);
    grid(s);
    m_out += QStringLiteral("</section>");
}

void Page::figures(const Summary& s)
{
    // Every attempt that is not finished counts here, so the two numbers add up to the total: 12
    // attempts with 10 finished read «12 попыток: 10 закончены, 2 не закончены».
    const int unfinished = s.attempts - s.finished;
    m_out += QStringLiteral("<p class=\"figures\">%1: %2, %3.</p>")
                 .arg(attemptsCount(s.attempts), finishedCount(s.finished, true),
                      finishedCount(unfinished, false));
    // The median of whole marks is a whole number or a half, so it gets a decimal only when it
    // needs one: 4 is shown as «4» and 3.5 as «3,5». The mean and the deviation keep two decimals.
    m_out += QStringLiteral("<p class=\"figures\">Оценка: средняя %1, медиана %2, стандартное отклонение %3 "
                            "(насколько оценки расходятся от средней).</p>")
                 .arg(maybe(s.meanMark),
                      maybe(s.medianMark, s.medianMark && std::floor(*s.medianMark) != *s.medianMark ? 1 : 0),
                      maybe(s.sdMark));
    QString sentence;
    if (s.kr20) {
        QString band;
        switch (s.reliability) {
        case Reliability::Good:
            band = QStringLiteral("хорошо: оценки мало зависят от случая");
            break;
        case Reliability::Acceptable:
            band = QStringLiteral("приемлемо для контрольной в классе");
            break;
        // Whatever is neither good nor acceptable is described as low, so a new Reliability value
        // would read as low until it gets a case of its own.
        default:
            band = QStringLiteral("низко: оценки заметно зависят от случая; добавьте вопросов или замените "
                                  "вопросы со «слабо» и «проверьте ответ»");
            break;
        }
        sentence = QStringLiteral("Надёжность теста (KR-20) %1 %2 — %3.")
                       .arg(num(*s.kr20), overAttempts(s.kr20Attempts), band);
    } else {
        QString why;
        // The reason is read only when there is no KR-20 value; the default covers a test with too
        // few questions or finished attempts.
        switch (s.noKr20) {
        case NoKr20::DifferentSets:
            why =
                QStringLiteral("ученики получили разные наборы вопросов (вопросы выбирались из файла), и их "
                               "итоги не сравнить между собой");
            break;
        case NoKr20::NoSpread:
            why = QStringLiteral("у всех закончивших одинаковое число верных ответов");
            break;
        default:
            why = QStringLiteral("нужно не меньше двух вопросов и двух законченных попыток");
            break;
        }
        sentence = QStringLiteral("Надёжность теста (KR-20): — (%1).").arg(why);
    }
    m_out += QStringLiteral("<p class=\"figures reliability\">%1</p>").arg(sentence);
    // The limits come from the constants but are printed with one decimal, so a limit such as 0.75
    // would be shown rounded.
    m_out +=
        QStringLiteral("<p class=\"note\">KR-20 (формула Кудера — Ричардсона) показывает, насколько "
                       "согласованно вопросы теста измеряют одно и то же: от 0 до 1, чем больше, тем меньше "
                       "оценка ученика зависит от случая. Для контрольной в классе достаточно %1 и больше, "
                       "%2 и больше — хорошо.</p>")
            .arg(num(kFairReliability, 1), num(kGoodReliability, 1));
}

void Page::marksChart(const Summary& s)
{
    struct Bar
    {
        QString label;
        int count;
        const char* colour;
    };
    // All five bars are drawn even when a count is 0, so the charts of different tests have the
    // same layout and can be compared by eye.
    std::vector<Bar> bars;
    for (int m = 2; m <= 5; ++m)
        bars.push_back({QString::number(m), s.marks[static_cast<size_t>(m)], kMarkColour[m]});
    bars.push_back({QStringLiteral("не закончена"), s.attempts - s.finished, kMarkColour[0]});
    // At least 1, because the bar height is divided by it and all counts can be 0. The list always
    // holds five bars, so the iterator is valid.
    const int most = std::max(1, std::max_element(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
                                     return a.count < b.count;
                                 })->count);
    // Five bars of 64 with gaps of 20 starting at 20 end at 420, inside the width of 440; a sixth
    // bar would need a wider picture.
    const int width = 440, height = 220, top = 20, bottom = 40, barWidth = 64, gap = 20;
    const int plot = height - top - bottom;
    m_out += QStringLiteral("<svg class=\"chart marks\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                            "role=\"img\" aria-label=\"Распределение оценок\">")
                 .arg(width)
                 .arg(height);
    m_out += QStringLiteral("<line x1=\"10\" y1=\"%1\" x2=\"%2\" y2=\"%1\" stroke=\"#444\"/>")
                 .arg(top + plot)
                 .arg(width - 10);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int x = 20 + static_cast<int>(i) * (barWidth + gap);
        // Multiplied before dividing, as this is whole-number arithmetic: 3 attempts where the
        // tallest bar has 8 give 3 * 160 / 8 = 60, while 3 / 8 first would give 0.
        const int h = b.count * plot / most;
        // SVG's y grows downwards, so a bar's top is the axis less its height: for a height of 60
        // that is 20 + 160 - 60 = 120.
        m_out +=
            QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                           "<title>%6: %7</title></rect>")
                .arg(x)
                .arg(top + plot - h)
                .arg(barWidth)
                .arg(h)
                .arg(QLatin1StringView(b.colour), esc(b.label))
                .arg(b.count);
        // The count stands 4 above the bar; the 20 left free at the top is what keeps the tallest
        // bar's count inside the picture.
        m_out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                     .arg(x + barWidth / 2)
                     .arg(top + plot - h - 4)
                     .arg(b.count);
        m_out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                     .arg(x + barWidth / 2)
                     .arg(top + plot + 18)
                     .arg(esc(b.label));
    }
    m_out += QStringLiteral("</svg>");
}

// Drawn in pictures of at most this many questions, each with its axis: a picture is never split
// over printed pages, and a long test's one picture would be shrunk to fit a page.
constexpr int kChartRows = 25;

void Page::facilityChart(const Summary& s)
{
    const int all = static_cast<int>(s.questions.size());
    // 60 questions give pictures of 25, 25 and 10 rows.
    for (int first = 0; first < all; first += kChartRows)
        facilityPart(s, first, std::min(all, first + kChartRows));
    m_out += QStringLiteral("<p class=\"note\">Полоса — доля учеников, ответивших на вопрос верно. ⚠ и "
                            "красный цвет: вопрос отмечен (см. таблицу).</p>");
}

// Draws the questions from `first` up to, but not including, `end`.
void Page::facilityPart(const Summary& s, int first, int end)
{
    // Left to right: 190 for the question's words, 220 for a bar at 100 percent, and 72 for the
    // figure and the warning sign after it.
    const int rowHeight = 20, label = 190, barMax = 220, width = label + barMax + 72;
    const int rows = end - first;
    const int plotBottom = 6 + rowHeight * rows;
    const int height = plotBottom + 24;
    m_out += QStringLiteral("<svg class=\"chart facility\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                            "role=\"img\" aria-label=\"Доля правильных ответов по вопросам\">")
                 .arg(width)
                 .arg(height);
    // Lines at 0, 50 and 100 percent, that is at x 190, 300 and 410. They are drawn before the
    // bars, so the bars cover them; the half-way line is dashed because it is a guide and not an
    // edge.
    for (int tick = 0; tick <= 100; tick += 50) {
        const int x = label + barMax * tick / 100;
        m_out += QStringLiteral("<line x1=\"%1\" y1=\"2\" x2=\"%1\" y2=\"%2\" stroke=\"%3\"%4/>"
                                "<text x=\"%1\" y=\"%5\" text-anchor=\"middle\">%6%7%</text>")
                     .arg(x)
                     .arg(plotBottom)
                     .arg(tick == 0 ? QStringLiteral("#444") : QStringLiteral("#999"),
                          tick == 50 ? QStringLiteral(" stroke-dasharray=\"4 3\"") : QString())
                     .arg(plotBottom + 16)
                     .arg(tick)
                     .arg(kNbsp);
    }
    for (int i = 0; i < rows; ++i) {
        const QuestionStats& q = s.questions[static_cast<size_t>(first + i)];
        const int y = 6 + i * rowHeight;
        // The 0.5 rounds to the nearest pixel instead of down: a share of 0.33 gives 72.6 and so
        // 73. A share of 0 leaves no bar, and the figure beside it tells the result.
        const int w = static_cast<int>(q.facility * barMax + 0.5);
        // Cut to about 24 characters to fit the 190 pixels to the left of the bars; the full line
        // is in the bar's tooltip.
        const QString name = QStringLiteral("%1. %2").arg(q.recordNo).arg(firstWords(q.firstLine, 24));
        m_out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                     .arg(label - 6)
                     .arg(y + 12)
                     .arg(esc(name));
        m_out +=
            QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                           "<title>%6</title></rect>")
                .arg(label)
                .arg(y)
                .arg(w)
                .arg(rowHeight - 6)
                .arg(QLatin1StringView(q.flagged() ? kFlagColour : kRightColour), esc(q.firstLine));
        // A flagged question is marked by a sign and bold type as well as by red, so it can still
        // be found on a black-and-white print.
        m_out += QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4%5</text>")
                     .arg(label + w + 4)
                     .arg(y + 12)
                     .arg(q.flagged() ? QStringLiteral(" class=\"flag\" font-weight=\"bold\"") : QString(),
                          percent(q.facility), q.flagged() ? QStringLiteral(" ⚠") : QString());
    }
    m_out += QStringLiteral("</svg>");
}

// One bar split by how often each answer was chosen, each share's count written on it: boxes
// in the cell, not a picture, so the numbers keep their size however narrow the column gets.
// The right answer solid green, each wrong one in a pattern of its own, no answer light grey.
void Page::choicesBar(const QuestionStats& q)
{
    m_out += QStringLiteral("<div class=\"cb\" role=\"img\" aria-label=\"Выбор ответов\">");
    // At least 1, so a question nobody was asked does not divide by zero.
    const int total = std::max(1, q.asked);
    // Runs through answers 1 to 5 and then, as step 6, index 0, which holds the pupils who gave no
    // answer: their share belongs at the bar's end.
    for (int option = 1; option <= 6; ++option) {
        const int c = option == 6 ? 0 : option;
        const int n = q.choices[static_cast<size_t>(c)];
        if (n == 0)
            continue;
        const double share = static_cast<double>(n) / total;
        const QString count = QString::number(n);
        // Reckons 7 pixels a digit and 5 for the padding, on the narrower printed bar, so what
        // fits there fits on screen too. Of 30 pupils, 2 take 10 pixels and need 12, so no number
        // is written; 3 take 15 and get one. The tooltip has the count in either case.
        const bool fits = share * kChoicesPrinted >= 7.0 * static_cast<double>(count.size()) + 5;
        // The width is formatted by arg and not by num: CSS needs a decimal point, and num would
        // write the Russian comma. Index 0 is tested before the right answer, so no answer is
        // never painted as the right one.
        m_out += QStringLiteral("<span class=\"%1\" style=\"width:%2%\" title=\"%3: %4\">%5</span>")
                     .arg(c == 0               ? QStringLiteral("a0")
                          : c == q.rightAnswer ? QStringLiteral("a-ok")
                                               : QStringLiteral("a%1").arg(c))
                     .arg(share * 100, 0, 'f', 2)
                     .arg(c == 0 ? QStringLiteral("без ответа") : QStringLiteral("ответ %1").arg(c), count,
                          fits ? QStringLiteral("<b>%1</b>").arg(count) : QString());
    }
    m_out += QStringLiteral("</div>");
}

void Page::questionsTable(const Summary& s)
{
    // The limits for discrimination are written out in this text, while the number of pupils comes
    // from kEnoughAttempts; if the limits change, the words must be changed by hand.
    m_out +=
        QStringLiteral(
            "<p class=\"note\">Лёгкость — доля правильных ответов среди закончивших. Различение — "
            "точечно-бисериальная корреляция ответа на вопрос с числом правильных ответов на остальные "
            "вопросы: чем выше, тем лучше вопрос отделяет сильных от слабых (0,30 и выше — хорошо, 0,20–0,29 "
            "— "
            "приемлемо, ниже 0,20 — слабо). Эффективность — различение в долях от наибольшего, какое "
            "возможно при такой лёгкости (у очень лёгкого или трудного вопроса различение не может быть "
            "высоким). Отмечены (⚠) вопросы, на которые большинство ответило неверно, и вопросы, на которых "
            "сильные ошибаются чаще слабых (различение ниже −0,1 при %1 и больше учениках): проверьте, верно "
            "ли "
            "указан правильный ответ.</p>")
            .arg(kEnoughAttempts);
    // The soft hyphens let the long headings break inside a word in the narrow printed columns; on
    // screen the style keeps each heading on one line.
    m_out += QStringLiteral(
        "<div class=\"scroll\"><table class=\"questions\"><thead><tr><th>№</th><th>Вопрос</th><th>Задан</th>"
        "<th>Лёг&shy;кость</th><th>Раз&shy;ли&shy;чение</th><th>Вывод</th><th>Эффек&shy;тив&shy;ность</"
        "th><th>Выбор ответов</th>"
        "<th>Чаще всего ошибочно</th><th>Отметка</th></tr></thead><tbody>");
    for (const QuestionStats& q : s.questions) {
        // Both can hold for one question, so they are collected and joined with a semicolon.
        QStringList flags;
        if (q.mostlyWrong)
            flags << QStringLiteral("⚠ большинство ошиблось");
        if (q.reversed)
            flags << QStringLiteral("⚠ сильные ошибаются чаще слабых");
        // Index 0 stands for no answer, so it can serve here as «no wrong answer was chosen». The
        // text is already HTML, since answerLabel escapes it, and is not escaped again below.
        const QString wrong = q.mostChosenWrong == 0
                                  ? QStringLiteral("—")
                                  : QStringLiteral("чаще всего выбирали %1 — %2 из %3")
                                        .arg(answerLabel(q, q.mostChosenWrong))
                                        .arg(q.choices[static_cast<size_t>(q.mostChosenWrong)])
                                        .arg(q.asked);
        // Ends with an open cell: choicesBar writes straight into the buffer, so it has to be
        // called between this piece and the one that closes the cell and the row.
        m_out += QStringLiteral("<tr%1><td class=\"n\">%2</td><td class=\"qt\">%3</td><td class=\"n\">%4</td>"
                                "<td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"%7\">%8</td>"
                                "<td class=\"n\">%9</td><td>")
                     .arg(q.flagged() ? QStringLiteral(" class=\"flag\"") : QString())
                     .arg(q.recordNo)
                     .arg(esc(q.firstLine))
                     .arg(q.asked)
                     .arg(percent(q.facility), maybe(q.discrimination), verdictClass(q.verdict),
                          verdictWord(q.verdict), maybe(q.efficiency));
        choicesBar(q);
        m_out += QStringLiteral("</td><td>%1</td><td>%2</td></tr>")
                     .arg(wrong, esc(flags.join(QStringLiteral("; "))));
    }
    m_out += QStringLiteral("</tbody></table></div>");
    // The legend, drawn as the bars are.
    m_out +=
        QStringLiteral("<p class=\"note\">Выбор ответов: <span class=\"key\"><i class=\"a-ok\"></i>верный "
                       "ответ</span>");
    // All five patterns are listed, because an answer number that is right, and so green, in one
    // question can be wrong in the next.
    for (int c = 1; c <= 5; ++c)
        m_out += QStringLiteral("<span class=\"key\"><i class=\"a%1\"></i>%1</span>").arg(c);
    m_out += QStringLiteral("<span class=\"key\"><i class=\"a0\"></i>без ответа</span><br>Числа на полосе — "
                            "сколько учеников выбрали ответ (все числа — в таблице ответов ниже).</p>");
}

void Page::answersTable(const Summary& s)
{
    m_out += QStringLiteral("<h3>Ответы на вопросы</h3><div class=\"scroll\"><table class=\"answers\"><thead>"
                            "<tr><th>Ответ</th><th>Текст</th><th>Выбрали</th><th>Доля</th></tr></thead>");
    // Looks at all the questions: a single known text is enough to leave out the hint below the
    // table.
    bool anyText = false;
    for (const QuestionStats& q : s.questions) {
        // Each question has a tbody of its own, which the print style keeps from being split over
        // two pages.
        m_out += QStringLiteral("<tbody class=\"q\"><tr><th colspan=\"4\">%1. %2</th></tr>")
                     .arg(q.recordNo)
                     .arg(esc(q.firstLine));
        for (int c = 1; c <= 5; ++c) {
            const QString text = q.answerTexts[static_cast<size_t>(c)].trimmed();
            anyText |= !text.isEmpty();
            const int n = q.choices[static_cast<size_t>(c)];
            // An answer nobody chose is still listed if its text is known or it is the right one.
            // Otherwise the row is dropped, so a question with three answers does not show empty
            // rows 4 and 5.
            if (n == 0 && text.isEmpty() && c != q.rightAnswer)
                continue;
            const bool right = c == q.rightAnswer;
            m_out += QStringLiteral("<tr%1><td class=\"n\">%2%3</td><td>%4</td><td class=\"n\">%5</td>"
                                    "<td class=\"n\">%6</td></tr>")
                         .arg(right ? QStringLiteral(" class=\"right\"") : QString(),
                              right ? QStringLiteral("✓ ") : QString())
                         .arg(c)
                         .arg(text.isEmpty() ? QStringLiteral("—") : esc(text))
                         .arg(n)
                         .arg(percent(facility(n, q.asked)));
        }
        // Shown only if somebody left the question unanswered. With this row the counts account
        // for those pupils too.
        if (q.choices[0] > 0)
            m_out += QStringLiteral("<tr><td class=\"n\">—</td><td>без ответа</td><td class=\"n\">%1</td>"
                                    "<td class=\"n\">%2</td></tr>")
                         .arg(q.choices[0])
                         .arg(percent(facility(q.choices[0], q.asked)));
        m_out += QStringLiteral("</tbody>");
    }
    m_out += QStringLiteral("</table></div>");
    if (!anyText)
        m_out +=
            QStringLiteral("<p class=\"note\">Тексты ответов берутся из файла вопросов, когда он тот же, "
                           "что на попытках: quiz-results report --test ФАЙЛ.</p>");
    m_out += QStringLiteral("<p class=\"note\">✓ — верный ответ.</p>");
}

void Page::classesTable(const Summary& s)
{
    // Returns before the heading, so a test without class figures leaves no empty table behind.
    if (s.classes.empty())
        return;
    m_out += QStringLiteral("<h3>По классам</h3><div class=\"scroll\"><table class=\"classes\"><thead><tr>"
                            "<th>Класс</th><th>Закончили</th><th>Средняя оценка</th><th>Верных ответов</th>"
                            "</tr></thead><tbody>");
    for (const ClassFigures& c : s.classes)
        m_out += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td>"
                                "<td class=\"n\">%4</td></tr>")
                     .arg(c.group.isEmpty() ? QStringLiteral("(класс не указан)") : esc(c.group))
                     .arg(c.finished)
                     .arg(maybe(c.meanMark), percent(c.meanShareRight));
    m_out += QStringLiteral("</tbody></table></div>");
}

void Page::pupilsTable(const Summary& s)
{
    // Only words: nothing is sorted here, and the rows come out as they stand in the summary.
    // Whoever made the summary must have used this same order, as the htmlReport that takes
    // attempts makes sure.
    const char* order = m_info.order == PupilOrder::Mark   ? "по оценке, с низших"
                        : m_info.order == PupilOrder::Time ? "по времени начала"
                                                           : "по классу и имени";
    m_out += QStringLiteral("<h3>Ученики</h3><p class=\"note\">По порядку: %1. Имя — введённое учеником, "
                            "когда программа его спрашивает, иначе полное имя учётной записи. Папка вопросов "
                            "указана, только если она не та, что у теста.</p>")
                 .arg(QString::fromUtf8(order));
    // The name and the mark first, so a narrow screen shows them before it scrolls.
    m_out += QStringLiteral("<div class=\"scroll\"><table class=\"pupils\"><thead><tr><th>Ученик</th>"
                            "<th>Класс</th><th>Оценка</th><th>Верно</th><th>Задано</th><th>Доля</th>"
                            "<th>Начало</th><th class=\"tech\">Имя учётной записи</th>"
                            "<th class=\"tech\">Учётная запись</th><th class=\"tech\">Компьютер</th>"
                            "<th class=\"tech\">Папка</th></tr></thead><tbody>");
    // One judged attempt is enough to show that judges record here, and then each row without a
    // judge is marked. Where neither the report's information nor any row speaks of judges, no row
    // is marked, as the note would then say nothing.
    const bool judged = m_info.judged || std::any_of(s.pupils.begin(), s.pupils.end(),
                                                     [](const PupilRow& p) { return p.judged; });
    for (const PupilRow& p : s.pupils) {
        // The nine values go in through one arg call, so a «%2» typed in a pupil's name stays text
        // and is not filled with the class. The mark's cell comes complete from markCell and so
        // has no td of its own here. The host and the folder follow in a second template.
        m_out +=
            QStringLiteral("<tr><td class=\"who\">%1</td><td>%2</td>%3<td class=\"n\">%4</td>"
                           "<td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"n\">%7</td>"
                           "<td class=\"tech\">%8</td><td class=\"tech\">%9</td>")
                .arg(esc(p.name), esc(p.group),
                     markCell(p.mark, p.finished, judged && !p.judged, examNote(p)), QString::number(p.right),
                     QString::number(p.asked), percent(facility(p.right, p.asked)), localTime(p.started),
                     esc(p.otherName), esc(p.login)) +
            QStringLiteral("<td class=\"tech\">%1</td><td class=\"tech\">%2</td></tr>")
                .arg(esc(p.host), p.folder == s.folder ? QString() : esc(p.folder));
        // Called after a whole row, so memory stays bounded however many pupils there are.
        flush();
    }
    m_out += QStringLiteral("</tbody></table></div>");
}

void Page::grid(const Summary& s)
{
    if (s.questions.empty() || s.pupils.empty())
        return;
    // A large test shows the first kGridPupils rows in the order of the table above, and the note
    // then gives both numbers.
    const size_t shown = std::min(s.pupils.size(), static_cast<size_t>(kGridPupils));
    m_out += QStringLiteral("<h3>Ответы учеников по вопросам</h3><p class=\"note\">✓ — верно, ✗ — неверно, "
                            "— — вопрос не задан. Столбцы — номера вопросов в файле.%1</p>")
                 .arg(shown < s.pupils.size()
                          ? QStringLiteral(" Показаны первые %1 из %2.").arg(shown).arg(s.pupils.size())
                          : QString());
    m_out += QStringLiteral(
        "<div class=\"scroll\"><table class=\"grid\"><thead><tr><th>Ученик</th><th>Класс</th>");
    // The headings are the questions' numbers in the file, with the text in the tooltip to keep
    // the columns narrow. The cells below carry no number of their own, so each pupil's cells must
    // be in this same order, one for each question.
    for (const QuestionStats& q : s.questions)
        m_out += QStringLiteral("<th title=\"%1\">%2</th>").arg(esc(q.firstLine)).arg(q.recordNo);
    m_out += QStringLiteral("<th>Верно</th></tr></thead><tbody>");
    for (size_t i = 0; i < shown; ++i) {
        const PupilRow& p = s.pupils[i];
        m_out += QStringLiteral("<tr><td class=\"who\">%1</td><td>%2</td>").arg(esc(p.name), esc(p.group));
        // Above zero is right, zero is wrong and below zero is not asked. The type is signed char
        // because plain char is unsigned on some platforms, where a negative value would turn into
        // «right».
        for (signed char c : p.cells)
            m_out += c > 0    ? QStringLiteral("<td class=\"r\">✓</td>")
                     : c == 0 ? QStringLiteral("<td class=\"w\">✗</td>")
                              : QStringLiteral("<td class=\"x\">—</td>");
        m_out += QStringLiteral("<td class=\"n\">%1</td></tr>").arg(p.right);
    }
    m_out += QStringLiteral("</tbody></table></div>");
}

void writeHtmlReport(const std::vector<Summary>& sections, const ReportInfo& info,
                     const std::function<void(QByteArrayView)>& sink)
{
    // The Page lives just for this statement, so the references it keeps to `info` and `sink` stay
    // valid throughout.
    Page(info, sink).render(sections);
}

QByteArray htmlReport(const std::vector<Summary>& sections, const ReportInfo& info)
{
    QByteArray page;
    // Gathers the parts into one array, so unlike writeHtmlReport with a sink that passes them on,
    // this holds the whole page in memory.
    writeHtmlReport(sections, info, [&](QByteArrayView part) { page += part; });
    return page;
}

QByteArray htmlReport(const std::vector<Attempt>& attempts, const ReportInfo& info,
                      const SummaryOptions& options)
{
    // The caller's options are copied so that the order can be replaced by the one in `info`: the
    // summary sorts by the options, while the line above the pupils' table names the order from
    // `info`, and the two must agree.
    SummaryOptions o = options;
    o.order = info.order;
    return htmlReport(summariseByTest(attempts, o), info);
}

} // namespace results
