// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Report.h"

#include "core/results/AttemptWords.h"
#include "core/results/ReportCharts.h"
#include "core/results/ReportFigures.h"
#include "core/results/ReportWords.h"

#include <algorithm>
#include <set>

namespace results {

using namespace reportparts;

namespace {

// `unchecked`: no judge recorded it where judges record; its figures are the pupil's program's.
// `exam`: the options it ran under and whether its time ran out, told after the mark.
QString markCell(const std::optional<int>& mark, bool finished, bool unchecked = false,
                 const QString& exam = QString())
{
    // The note is put into all three kinds of cell below, so an unfinished attempt still shows
    // that it is unchecked or that its time ran out. `exam` goes in as markup, unescaped here: the
    // caller must have escaped it, as examNote() does.
    const QString note =
        (unchecked ? QStringLiteral(" <span class=\"unchecked\">%1</span>").arg(uncheckedText())
                   : QString()) +
        exam;
    if (!finished)
        return QStringLiteral("<td class=\"mark m0\">не закончена%1</td>").arg(note);
    // Only marks 2 to 5 have a colour class in kStyle (m2 to m5; m0 is the unfinished one), so a
    // missing mark or one outside that range becomes a dash in a plain cell.
    if (!mark || *mark < 2 || *mark > 5)
        return QStringLiteral("<td class=\"mark\">—%1</td>").arg(note);
    // The mark fills both %1 at once, giving for a 4 the class m4 and the text 4. The note goes in
    // last, so a percent sign in it is not taken for a place marker.
    return QStringLiteral("<td class=\"mark m%1\">%1%2</td>").arg(*mark).arg(note);
}

// Returns ready markup for markCell(): the options are escaped here, each part starts with a space
// to stand off from the mark, and the result is empty when there is nothing to tell.
QString examNote(const PupilRow& p)
{
    QString out;
    if (p.endedByTime)
        out += QStringLiteral(" <span class=\"timeup\">время вышло</span>");
    if (!p.examOptions.isEmpty())
        out += QStringLiteral(" <span class=\"options\">(%1)</span>").arg(esc(p.examOptions));
    return out;
}

// `c` indexes answerTexts directly and must lie within it. A blank text leaves the bare number,
// otherwise the label reads like 3 «text». The text is already escaped, so callers must not escape
// the label again.
QString answerLabel(const QuestionStats& q, int c)
{
    const QString text = q.answerTexts[static_cast<size_t>(c)].trimmed();
    return text.isEmpty() ? QString::number(c)
                          : QStringLiteral("%1 «%2»").arg(c).arg(esc(firstWords(text, 40)));
}

// Writes one HTML page from top to bottom into m_out and hands it to the sink in pieces. The
// methods only append, so the order of calls is the order on the page, and each leaves its own
// tags closed before a flush can happen.
class Page
{
public:
    Page(const ReportInfo& info, const std::function<void(QByteArrayView)>& sink) : m_info(info), m_sink(sink)
    {
    }
    void render(const std::vector<Summary>& sections);

private:
    // `n` counts from 1 and names the anchor that the list of tests links to.
    void section(const Summary& s, int n);
    void questionsTable(const Summary& s);
    void answersTable(const Summary& s);
    void classesTable(const Summary& s);
    void pupilsTable(const Summary& s);
    void grid(const Summary& s);

    // Hands on what is written so far, once it is big enough: a page of many pupils is never held.
    void flush(bool all = false)
    {
        // The size is counted in QChars, not in bytes. Normally nothing goes out below 65536 of
        // them; with `all` the limit is 1, so whatever is left goes and an empty buffer still
        // makes no call to the sink.
        if (m_out.size() < (all ? 1 : 1 << 16))
            return;
        // The sink gets a view of a temporary that is gone once the call returns, so it must write
        // or copy the bytes at once.
        m_sink(m_out.toUtf8());
        m_out.clear();
    }

    // Both this and the sink are held by reference, so the caller's objects must outlive the Page.
    const ReportInfo& m_info;
    const std::function<void(QByteArrayView)>& m_sink;
    QString m_out;
};

// It is read as Latin-1 when it is added to the page, so keep it to plain ASCII. The class names
// tie it to the markup written below (m0 to m5, who, flag, q, grid and others): rename them in
// both places. The first rule asks browsers to print the backgrounds, which carry the marks'
// colours and the answers' patterns.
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

// Goes over the sections twice: first to gather the classes, dates and number of attempts that the
// title and the source line need, then to write each test. The heading has to be complete first,
// because pieces already handed to the sink cannot be changed.
void Page::render(const std::vector<Summary>& sections)
{
    m_out.reserve(1 << 17);
    std::set<QString> groups;
    QDateTime from, to;
    int attempts = 0;
    for (const Summary& s : sections) {
        // The set names a class once, even when it took several of the tests.
        groups.insert(s.groups.begin(), s.groups.end());
        // Widens the range to the earliest start and the latest end. A section without valid dates
        // is passed over, and the first valid one is taken as it is, since there is nothing yet to
        // compare it with.
        if (s.from.isValid() && (!from.isValid() || s.from < from))
            from = s.from;
        if (s.to.isValid() && (!to.isValid() || s.to > to))
            to = s.to;
        attempts += s.attempts;
    }
    // The title is made of up to three parts: the test's name (or how many tests there are), the
    // classes and the dates. For three tests it starts "Результаты: 3 теста — ". A part with
    // nothing to say is left out together with its dash, and with no parts at all a general title
    // stands instead.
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
    const QString title = parts.isEmpty()
                              ? QStringLiteral("Результаты опроса")
                              : QStringLiteral("Результаты: ") + parts.join(QStringLiteral(" — "));

    m_out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                            "<title>%1</title><style>")
                 .arg(esc(title));
    // Appended on its own rather than through arg(), so the percent signs of the CSS are copied as
    // they are.
    m_out += QLatin1StringView(kStyle);
    m_out += QStringLiteral("</style></head><body><h1>%1</h1>").arg(esc(title));
    // The selection brings its own full stop and space, so no gap is left when it is empty. All
    // four values go into one arg() call, which does not look for place markers inside the texts
    // it has just put in.
    m_out += QStringLiteral("<p class=\"note\">Источник: %1. %2Составлено %3. Всего %4.</p>")
                 .arg(esc(m_info.source),
                      m_info.selection.isEmpty() ? QString()
                                                 : QStringLiteral("Отбор: %1. ").arg(esc(m_info.selection)),
                      localTime(m_info.made), attemptsCount(attempts));
    if (sections.empty())
        m_out += QStringLiteral("<p>Попыток нет.</p>");
    // The list of links is written only when there is something to choose from. Its #test-1,
    // #test-2 and so on must match the ids that section() gives, which is why both use the index
    // plus one.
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
        flush();
    }
    m_out += QStringLiteral("</body></html>\n");
    // Sends the tail, however short: without it the end of the page, or the whole of a small page,
    // would stay in the buffer and be lost.
    flush(true);
}

// One test from its heading to its answer grid. The pupils are listed even when there are no
// questions to show, since unfinished attempts give no question figures but still have their rows.
void Page::section(const Summary& s, int n)
{
    // In print each h2 starts a new page; the class "first" cancels that for the first test, which
    // would otherwise leave the page's title alone on a sheet.
    m_out += QStringLiteral("<section class=\"test\" id=\"test-%1\"><h2%2>Тест %1: %3</h2>")
                 .arg(n)
                 .arg(n == 1 ? QStringLiteral(" class=\"first\"") : QString(), esc(testName(s)));
    QStringList meta;
    if (!s.folder.isEmpty())
        meta << QStringLiteral("Папка: %1.").arg(esc(s.folder));
    if (s.from.isValid())
        meta << QStringLiteral("Даты: %1.").arg(days(s.from, s.to));
    if (!s.groups.isEmpty())
        meta << QStringLiteral("%1: %2.").arg(s.groups.size() == 1 ? QStringLiteral("Класс")
                                                                   : QStringLiteral("Классы"),
                                              esc(s.groups.join(QStringLiteral(", "))));
    if (!s.firstQuestion.isEmpty())
        meta << QStringLiteral("Первый вопрос: «%1».").arg(esc(s.firstQuestion));
    m_out += QStringLiteral("<p>%1</p>").arg(meta.join(u' '));
    // The fingerprint is what tells one question file from another. Without it the attempts cannot
    // be tied to one test, so the reader is warned that several may be mixed in these figures.
    if (s.testSha256.isEmpty())
        m_out += QStringLiteral("<p class=\"note\">Эти попытки записаны, когда программа ещё не запоминала, "
                                "какой файл вопросов был открыт; в них могут быть смешаны разные тесты.</p>");
    else
        m_out += QStringLiteral("<p class=\"tech\">Отпечаток файла вопросов (SHA-256, для --test): "
                                "<code class=\"sha\">%1</code></p>")
                     .arg(s.testSha256);
    // The flag comes ready with the summary; kEnoughAttempts is only quoted here as the number
    // from which the figures are more reliable.
    if (s.fewAttempts)
        m_out += QStringLiteral("<p class=\"few\">⚠ мало попыток: числа приблизительные (%1, "
                                "надёжнее от %2).</p>")
                     .arg(finishedCount(s.finished, true))
                     .arg(kEnoughAttempts);
    writeFigures(m_out, s);
    m_out += QStringLiteral("<h3>Оценки</h3>");
    writeMarksChart(m_out, s);
    if (!s.gotTwo.empty()) {
        // A line per class when there are several, so a long list stays readable.
        QStringList lines;
        // The class is named unless the test has at most one: when only 9А has twos but 9Б took
        // the test too, the line still begins with "9А: ". Names are escaped before the lines are
        // joined, because the <br> between them must stay markup.
        for (const auto& [group, names] : s.gotTwo)
            lines << (s.gotTwo.size() == 1 && s.groups.size() <= 1
                          ? QString()
                          : QStringLiteral("%1: ").arg(group.isEmpty() ? QStringLiteral("без класса")
                                                                       : esc(group))) +
                         esc(names.join(QStringLiteral(", ")));
        // Several lines start below the heading words, a single one stays beside them.
        m_out += QStringLiteral("<p class=\"two\"><b>получили 2:</b>%1%2</p>")
                     .arg(lines.size() > 1 ? QStringLiteral("<br>") : QStringLiteral(" "),
                          lines.join(QStringLiteral("<br>")));
    }
    classesTable(s);
    m_out += QStringLiteral("<h3>Вопросы</h3>");
    if (s.questions.empty()) {
        m_out += QStringLiteral("<p>Нет законченных попыток с вопросами.</p>");
    } else {
        writeFacilityChart(m_out, s);
        questionsTable(s);
        answersTable(s);
    }
    pupilsTable(s);
    grid(s);
    m_out += QStringLiteral("</section>");
}

// The verdicts and both flags come ready in each QuestionStats; the bounds in this note are only
// words for the reader. If the rules that set them change, the words must change too.
void Page::questionsTable(const Summary& s)
{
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
    // The soft hyphens let long headings break in the narrow columns of a printed page; on screen
    // the style forbids wrapping in this table's headings and lets it scroll instead.
    m_out += QStringLiteral(
        "<div class=\"scroll\"><table class=\"questions\"><thead><tr><th>№</th><th>Вопрос</th><th>Задан</th>"
        "<th>Лёг&shy;кость</th><th>Раз&shy;ли&shy;чение</th><th>Вывод</th><th>Эффек&shy;тив&shy;ность</"
        "th><th>Выбор ответов</th>"
        "<th>Чаще всего ошибочно</th><th>Отметка</th></tr></thead><tbody>");
    for (const QuestionStats& q : s.questions) {
        // A question can carry both flags; they are then joined with a semicolon in the last
        // column.
        QStringList flags;
        if (q.mostlyWrong)
            flags << QStringLiteral("⚠ большинство ошиблось");
        if (q.reversed)
            flags << QStringLiteral("⚠ сильные ошибаются чаще слабых");
        // Number 0 means that no wrong answer stands out, and gives a dash. Otherwise the number
        // is also the index into `choices`: answer 3 picked by 7 of 20 gives "чаще всего выбирали
        // 3 — 7 из 20".
        const QString wrong = q.mostChosenWrong == 0
                                  ? QStringLiteral("—")
                                  : QStringLiteral("чаще всего выбирали %1 — %2 из %3")
                                        .arg(answerLabel(q, q.mostChosenWrong))
                                        .arg(q.choices[static_cast<size_t>(q.mostChosenWrong)])
                                        .arg(q.asked);
        m_out += QStringLiteral("<tr%1><td class=\"n\">%2</td><td class=\"qt\">%3</td><td class=\"n\">%4</td>"
                                "<td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"%7\">%8</td>"
                                "<td class=\"n\">%9</td><td>")
                     .arg(q.flagged() ? QStringLiteral(" class=\"flag\"") : QString())
                     .arg(q.recordNo)
                     .arg(esc(q.firstLine))
                     .arg(q.asked)
                     .arg(percent(q.facility), maybe(q.discrimination), verdictClass(q.verdict),
                          verdictWord(q.verdict), maybe(q.efficiency));
        // The row so far ends with an open cell. The bar is written straight into m_out to land in
        // it, and the next piece closes the cell, so these three steps must keep their order.
        writeChoicesBar(m_out, q);
        m_out += QStringLiteral("</td><td>%1</td><td>%2</td></tr>")
                     .arg(wrong, esc(flags.join(QStringLiteral("; "))));
    }
    m_out += QStringLiteral("</tbody></table></div>");
    writeChoicesLegend(m_out);
}

// Each question has a tbody of its own, which the style keeps on one sheet in print where it fits.
void Page::answersTable(const Summary& s)
{
    m_out += QStringLiteral("<h3>Ответы на вопросы</h3><div class=\"scroll\"><table class=\"answers\"><thead>"
                            "<tr><th>Ответ</th><th>Текст</th><th>Выбрали</th><th>Доля</th></tr></thead>");
    // Gathered over all the questions: a single answer text anywhere is enough to drop the closing
    // hint on how to get the texts.
    bool anyText = false;
    for (const QuestionStats& q : s.questions) {
        m_out += QStringLiteral("<tbody class=\"q\"><tr><th colspan=\"4\">%1. %2</th></tr>")
                     .arg(q.recordNo)
                     .arg(esc(q.firstLine));
        // Answers are numbered from 1 to 5; index 0 counts those who gave none and gets its own
        // row after the loop.
        for (int c = 1; c <= 5; ++c) {
            const QString text = q.answerTexts[static_cast<size_t>(c)].trimmed();
            anyText |= !text.isEmpty();
            const int n = q.choices[static_cast<size_t>(c)];
            // A number is left out only if nobody chose it, it has no text and it is not the right
            // answer. With texts for 1 to 4, a fifth row appears only if somebody picked 5 or it
            // is the right one; a right answer that nobody chose still shows, with 0.
            if (n == 0 && text.isEmpty() && c != q.rightAnswer)
                continue;
            const bool right = c == q.rightAnswer;
            // The share is of all who were asked, as in the row for no answer below, so the rows
            // of one question can be compared.
            m_out += QStringLiteral("<tr%1><td class=\"n\">%2%3</td><td>%4</td><td class=\"n\">%5</td>"
                                    "<td class=\"n\">%6</td></tr>")
                         .arg(right ? QStringLiteral(" class=\"right\"") : QString(),
                              right ? QStringLiteral("✓ ") : QString())
                         .arg(c)
                         .arg(text.isEmpty() ? QStringLiteral("—") : esc(text))
                         .arg(n)
                         .arg(percent(facility(n, q.asked)));
        }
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

// Without classes not even the heading is written. A class with an empty name keeps its row under
// a label of its own, so its pupils do not vanish from the figures.
void Page::classesTable(const Summary& s)
{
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
    // This only words the order; the rows are printed as the summary holds them. Whoever passes
    // ready summaries must have sorted them by the same m_info.order, or the note will not match
    // the table. The literals are UTF-8 bytes, hence fromUtf8() below.
    const char* order = m_info.order == PupilOrder::Mark   ? "по оценке, с низших"
                        : m_info.order == PupilOrder::Time ? "по времени начала"
                                                           : "по классу и имени";
    m_out +=
        QStringLiteral("<h3>Ученики</h3><p class=\"note\">По порядку: %1. Ученик — полное имя учётной "
                       "записи, под которой шла попытка (если его нет, сама учётная запись); имя, которое "
                       "ученик ввёл сам, стоит отдельно, когда оно другое. Папка вопросов указана, только "
                       "если она не та, что у теста.</p>")
            .arg(QString::fromUtf8(order));
    // The name and the mark first, so a narrow screen shows them before it scrolls; the name is
    // the account's, a typed one never stands in its place.
    m_out += QStringLiteral("<div class=\"scroll\"><table class=\"pupils\"><thead><tr><th>Ученик</th>"
                            "<th>Класс</th><th>Оценка</th><th>Верно</th><th>Задано</th><th>Доля</th>"
                            "<th>Начало</th><th>Введённое имя</th>"
                            "<th class=\"tech\">Учётная запись</th><th class=\"tech\">Компьютер</th>"
                            "<th class=\"tech\">Папка</th></tr></thead><tbody>");
    // Rows are marked unchecked only where judging is in use: when the report says so, or when at
    // least one pupil of this test was judged. With 1 judged row out of 20 the other 19 get the
    // mark; with none, and no word from the report, no row does.
    const bool judged = m_info.judged || std::any_of(s.pupils.begin(), s.pupils.end(),
                                                     [](const PupilRow& p) { return p.judged; });
    for (const PupilRow& p : s.pupils) {
        // The numbers are made strings so that all nine values go into one arg() call: a percent
        // sign in a typed name then stays text and cannot take the place of a later value.
        // markCell() returns a whole cell, so %3 stands without a td around it.
        m_out +=
            QStringLiteral("<tr><td class=\"who\">%1</td><td>%2</td>%3<td class=\"n\">%4</td>"
                           "<td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"n\">%7</td>"
                           "<td>%8</td><td class=\"tech\">%9</td>")
                .arg(esc(p.name), esc(p.group),
                     markCell(p.mark, p.finished, judged && !p.judged, examNote(p)), QString::number(p.right),
                     QString::number(p.asked), percent(facility(p.right, p.asked)), localTime(p.started),
                     esc(p.typed), esc(p.login)) +
            QStringLiteral("<td class=\"tech\">%1</td><td class=\"tech\">%2</td></tr>")
                .arg(esc(p.host), p.folder == s.folder ? QString() : esc(p.folder));
        // Tried after each complete row, so a long list leaves in pieces of about 65536 characters
        // instead of growing in memory.
        flush();
    }
    m_out += QStringLiteral("</tbody></table></div>");
}

void Page::grid(const Summary& s)
{
    if (s.questions.empty() || s.pupils.empty())
        return;
    // The grid grows as pupils times questions, so it stops at kGridPupils rows; the note above
    // the table then says how many of how many are shown.
    const size_t shown = std::min(s.pupils.size(), static_cast<size_t>(kGridPupils));
    m_out += QStringLiteral("<h3>Ответы учеников по вопросам</h3><p class=\"note\">✓ — верно, ✗ — неверно, "
                            "— — вопрос не задан. Столбцы — номера вопросов в файле.%1</p>")
                 .arg(shown < s.pupils.size()
                          ? QStringLiteral(" Показаны первые %1 из %2.").arg(shown).arg(s.pupils.size())
                          : QString());
    m_out += QStringLiteral(
        "<div class=\"scroll\"><table class=\"grid\"><thead><tr><th>Ученик</th><th>Класс</th>");
    // The column shows only the number; the question's first line appears as a tooltip.
    for (const QuestionStats& q : s.questions)
        m_out += QStringLiteral("<th title=\"%1\">%2</th>").arg(esc(q.firstLine)).arg(q.recordNo);
    m_out += QStringLiteral("<th>Верно</th></tr></thead><tbody>");
    for (size_t i = 0; i < shown; ++i) {
        // The row is built by value on each access; binding it to a reference keeps that one copy
        // alive through the loop body, so it is not built again for each field.
        const PupilRow& p = s.pupils[i];
        m_out += QStringLiteral("<tr><td class=\"who\">%1</td><td>%2</td>")
                     .arg(esc(pupilWord(p.name, p.typed, false)), esc(p.group));
        // One cell per question, in the order of the columns above: over 0 is right, 0 is wrong,
        // below 0 is not asked. Nothing here pads a short list, so the summary must give one for
        // each column.
        for (signed char c : p.cells)
            m_out += c > 0    ? QStringLiteral("<td class=\"r\">✓</td>")
                     : c == 0 ? QStringLiteral("<td class=\"w\">✗</td>")
                              : QStringLiteral("<td class=\"x\">—</td>");
        // The attempt's own count, not a sum of the ticks in the row.
        m_out += QStringLiteral("<td class=\"n\">%1</td></tr>").arg(p.right);
    }
    m_out += QStringLiteral("</tbody></table></div>");
}

// The sink is called in page order, one or more times, all before this returns. The Page lives
// only for this one statement, so its references to `info` and `sink` cannot outlast them.
void writeHtmlReport(const std::vector<Summary>& sections, const ReportInfo& info,
                     const std::function<void(QByteArrayView)>& sink)
{
    Page(info, sink).render(sections);
}

// Joins the pieces into one array, so the whole page is held in memory; writeHtmlReport() is the
// way to avoid that for many pupils.
QByteArray htmlReport(const std::vector<Summary>& sections, const ReportInfo& info)
{
    QByteArray page;
    writeHtmlReport(sections, info, [&](QByteArrayView part) { page += part; });
    return page;
}

QByteArray htmlReport(const std::vector<Attempt>& attempts, const ReportInfo& info,
                      const SummaryOptions& options)
{
    SummaryOptions o = options;
    // The order in `info` wins over the one in `options`, so the rows are sorted the way the note
    // above the pupils' table says.
    o.order = info.order;
    return htmlReport(summariseByTest(attempts, o), info);
}

} // namespace results
