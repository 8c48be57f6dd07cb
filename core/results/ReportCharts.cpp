// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ReportCharts.h"

#include "core/results/ReportWords.h"

#include <algorithm>
#include <vector>

namespace results::reportparts {
namespace {

// The mark colours of the quiz window, darkened where white text or a white page needs it.
const char* const kMarkColour[6] = {"#9e9e9e", "#9e9e9e", "#d32f2f", "#1e4fd8", "#e0b000", "#2e7d32"};
const char* const kRightColour = "#2e7d32";
const char* const kFlagColour = "#d32f2f";
// The printed choice bar's width (.cb in the page's print style, core/results/Report.cpp; 200 px
// on screen): a count is written in its segment when it fits there.
constexpr int kChoicesPrinted = 150;
// Drawn in pictures of at most this many questions, each with its axis: a picture is never split
// over printed pages, and a long test's one picture would be shrunk to fit a page.
constexpr int kChartRows = 25;

// Draws questions first up to but not including end as one picture. Row i shows s.questions[first
// + i], and no bounds check is made, so the caller must keep the range inside the vector. The
// height follows the number of rows: a full 25 rows give 6 + 500 + 24 = 530.
void facilityPart(QString& out, const Summary& s, int first, int end)
{
    // The 72 beyond the longest bar leave room for its percentage and the warning sign, which
    // start 4 past the bar's end.
    const int rowHeight = 20, label = 190, barMax = 220, width = label + barMax + 72;
    const int rows = end - first;
    const int plotBottom = 6 + rowHeight * rows;
    const int height = plotBottom + 24;
    // The size and the viewBox take the same two numbers, so one drawing unit is one pixel until
    // the page's style scales the picture.
    out += QStringLiteral("<svg class=\"chart facility\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "role=\"img\" aria-label=\"Доля правильных ответов по вопросам\">")
               .arg(width)
               .arg(height);
    // Grid lines at 0, 50 and 100 per cent fall at x = 190, 300 and 410. They are drawn before the
    // bars, so the bars cover them.
    for (int tick = 0; tick <= 100; tick += 50) {
        const int x = label + barMax * tick / 100;
        out += QStringLiteral("<line x1=\"%1\" y1=\"2\" x2=\"%1\" y2=\"%2\" stroke=\"%3\"%4/>"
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
        // Rounded to the nearest unit: a facility of 0.333 gives 73.26 + 0.5, cut to 73. A share
        // above 1 would run past the 100 per cent line.
        const int w = static_cast<int>(q.facility * barMax + 0.5);
        const QString name = QStringLiteral("%1. %2").arg(q.recordNo).arg(firstWords(q.firstLine, 24));
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                   .arg(label - 6)
                   .arg(y + 12)
                   .arg(esc(name));
        // The question's text goes in with the last arg call, so a "%1" inside it is not taken for
        // a placeholder. The label is shortened to about 24 characters, while this title carries
        // the whole first line.
        out += QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                              "<title>%6</title></rect>")
                   .arg(label)
                   .arg(y)
                   .arg(w)
                   .arg(rowHeight - 6)
                   .arg(QLatin1StringView(q.flagged() ? kFlagColour : kRightColour), esc(q.firstLine));
        // The percentage follows the bar's end, so it stays readable at zero facility, where the
        // bar has no width and the text starts at x = 194.
        out += QStringLiteral("<text x=\"%1\" y=\"%2\"%3>%4%5</text>")
                   .arg(label + w + 4)
                   .arg(y + 12)
                   .arg(q.flagged() ? QStringLiteral(" class=\"flag\" font-weight=\"bold\"") : QString(),
                        percent(q.facility), q.flagged() ? QStringLiteral(" ⚠") : QString());
    }
    out += QStringLiteral("</svg>");
}

} // namespace

// Draws a bar for each mark from 2 to 5 and one for the unfinished attempts, all scaled to the
// largest count. s.marks is indexed by the mark itself.
void writeMarksChart(QString& out, const Summary& s)
{
    struct Bar
    {
        QString label;
        int count;
        const char* colour;
    };
    std::vector<Bar> bars;
    for (int m = 2; m <= 5; ++m)
        bars.push_back({QString::number(m), s.marks[static_cast<size_t>(m)], kMarkColour[m]});
    bars.push_back({QStringLiteral("не закончена"), s.attempts - s.finished, kMarkColour[0]});
    // At least 1, so that a section where each count is zero does not divide by zero below. The
    // list always holds five bars, so the iterator can be dereferenced.
    const int most = std::max(1, std::max_element(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
                                     return a.count < b.count;
                                 })->count);
    // Five bars fill the width exactly: the last starts at 20 + 4 * 84 = 356 and ends at 420,
    // leaving 20 on the right as on the left. A sixth bar needs a wider picture.
    const int width = 440, height = 220, top = 20, bottom = 40, barWidth = 64, gap = 20;
    const int plot = height - top - bottom;
    out += QStringLiteral("<svg class=\"chart marks\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "role=\"img\" aria-label=\"Распределение оценок\">")
               .arg(width)
               .arg(height);
    out += QStringLiteral("<line x1=\"10\" y1=\"%1\" x2=\"%2\" y2=\"%1\" stroke=\"#444\"/>")
               .arg(top + plot)
               .arg(width - 10);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int x = 20 + static_cast<int>(i) * (barWidth + gap);
        // Multiplied before dividing, because these are whole numbers: 3 of 7 gives 3 * 160 / 7 =
        // 68, while 3 / 7 first would give 0. The tallest bar takes the whole plot of 160, and its
        // count still fits in the 20 above.
        const int h = b.count * plot / most;
        out += QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                              "<title>%6: %7</title></rect>")
                   .arg(x)
                   .arg(top + plot - h)
                   .arg(barWidth)
                   .arg(h)
                   .arg(QLatin1StringView(b.colour), esc(b.label))
                   .arg(b.count);
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                   .arg(x + barWidth / 2)
                   .arg(top + plot - h - 4)
                   .arg(b.count);
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                   .arg(x + barWidth / 2)
                   .arg(top + plot + 18)
                   .arg(esc(b.label));
    }
    out += QStringLiteral("</svg>");
}

// Splits the questions into pictures of kChartRows: 60 questions make rows 0 to 24, 25 to 49 and
// 50 to 59. Without questions no picture is drawn, but the note is still written.
void writeFacilityChart(QString& out, const Summary& s)
{
    const int all = static_cast<int>(s.questions.size());
    for (int first = 0; first < all; first += kChartRows)
        facilityPart(out, s, first, std::min(all, first + kChartRows));
    out += QStringLiteral("<p class=\"note\">Полоса — доля учеников, ответивших на вопрос верно. ⚠ и "
                          "красный цвет: вопрос отмечен (см. таблицу).</p>");
}

// One bar split by how often each answer was chosen, each share's count written on it: boxes
// in the cell, not a picture, so the numbers keep their size however narrow the column gets.
// The right answer solid green, each wrong one in a pattern of its own, no answer light grey.
void writeChoicesBar(QString& out, const QuestionStats& q)
{
    out += QStringLiteral("<div class=\"cb\" role=\"img\" aria-label=\"Выбор ответов\">");
    // Shares are taken of the pupils asked. The floor of 1 keeps the division defined when nobody
    // was.
    const int total = std::max(1, q.asked);
    // Index 0 of choices counts the pupils who gave no answer. The loop reaches it as option 6, so
    // that the segment comes last, after answers 1 to 5.
    for (int option = 1; option <= 6; ++option) {
        const int c = option == 6 ? 0 : option;
        const int n = q.choices[static_cast<size_t>(c)];
        if (n == 0)
            continue;
        const double share = static_cast<double>(n) / total;
        const QString count = QString::number(n);
        // Allows 7 px a digit and 5 px to spare on the printed bar, the narrower of the two. One
        // digit needs 12 px: 1 of 10 gets 15 and is written, 1 of 20 gets 7.5 and is left out,
        // though the title still tells it.
        const bool fits = share * kChoicesPrinted >= 7.0 * static_cast<double>(count.size()) + 5;
        // No answer is tested before the right answer, so index 0 keeps its own class whatever
        // rightAnswer holds. The width is formatted with a decimal point in any locale, as CSS
        // requires.
        out += QStringLiteral("<span class=\"%1\" style=\"width:%2%\" title=\"%3: %4\">%5</span>")
                   .arg(c == 0               ? QStringLiteral("a0")
                        : c == q.rightAnswer ? QStringLiteral("a-ok")
                                             : QStringLiteral("a%1").arg(c))
                   .arg(share * 100, 0, 'f', 2)
                   .arg(c == 0 ? QStringLiteral("без ответа") : QStringLiteral("ответ %1").arg(c), count,
                        fits ? QStringLiteral("<b>%1</b>").arg(count) : QString());
    }
    out += QStringLiteral("</div>");
}

// Uses the class names that writeChoicesBar gives its segments (a-ok, a1 to a5, a0), so a change
// of style reaches both. A renamed class has to be changed in both functions.
void writeChoicesLegend(QString& out)
{
    out += QStringLiteral("<p class=\"note\">Выбор ответов: <span class=\"key\"><i class=\"a-ok\"></i>верный "
                          "ответ</span>");
    for (int c = 1; c <= 5; ++c)
        out += QStringLiteral("<span class=\"key\"><i class=\"a%1\"></i>%1</span>").arg(c);
    out += QStringLiteral("<span class=\"key\"><i class=\"a0\"></i>без ответа</span><br>Числа на полосе — "
                          "сколько учеников выбрали ответ (все числа — в таблице ответов ниже).</p>");
}

} // namespace results::reportparts
