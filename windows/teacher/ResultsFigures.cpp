// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsFigures.h"

#include "core/results/Report.h"
#include "windows/teacher/AttemptModel.h"
#include "windows/teacher/ResultsCells.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLocale>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <algorithm>

namespace teacher {
namespace {

// Draws one test's summary into views that the page owns: lines of text, a chart of marks, a table
// of questions and a chart of how easy each question was. The constructor builds the series and
// axes once; show and clear afterwards only change their values. Both charts and the table must be
// filled from the same summary, which is why show ends in showFacility and clear calls it with
// null. Missing values appear as a dash, so that they are not taken for zero.
const QChar kNbsp(0x00A0);

// A number in the language of the page's words, not of whatever else the system's locale asks
// for: the translation names the locale its numbers follow. The report keeps Russian's.
QString number(double v, int decimals)
{
    // The source string is itself a locale name: untranslated, it gives Russian numbers, and a
    // translation gives the name of its own locale.
    return results::numberIn(QLocale(ResultsFigures::tr("ru_RU", "the locale of the numbers shown")), v,
                             decimals);
}

QString percent(double share)
{
    // A share of 0.75 becomes 75 and the sign, joined by a no-break space so that a line never
    // ends between them.
    return number(share * 100, 0) + kNbsp + u'%';
}

QString maybe(const std::optional<double>& v, int decimals = 2)
{
    return v ? number(*v, decimals) : QStringLiteral("—");
}

// The report's words for the bands, so the page and the page in the browser agree.
QString verdictWord(results::Verdict v)
{
    switch (v) {
    case results::Verdict::Good:
        return ResultsFigures::tr("хорошо");
    case results::Verdict::Acceptable:
        return ResultsFigures::tr("приемлемо");
    case results::Verdict::Weak:
        return ResultsFigures::tr("слабо");
    case results::Verdict::CheckKey:
        return ResultsFigures::tr("проверьте ответ");
    case results::Verdict::None:
        break;
    }
    return QStringLiteral("—");
}

} // namespace

ResultsFigures::ResultsFigures(QLabel* summary, QChartView* marks, QTableWidget* items, QChartView* facility,
                               QObject* parent)
    : QObject(parent), m_summary(summary), m_items(items)
{
    // Each view comes with a chart of its own: the figures are drawn into it.
    QChart* chart = marks->chart();
    chart->setTitle(tr("Оценки"));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    m_marks = new QBarSet(tr("Попыток"));
    m_marks->setColor(QColor(0x3b, 0x6e, 0xa8));
    // One place for each of the marks 2 to 5. They must exist from the start, since show and clear
    // overwrite them by index and add none.
    m_marks->append({0, 0, 0, 0});
    auto* series = new QBarSeries;
    series->append(m_marks);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* marksAxis = new QBarCategoryAxis;
    marksAxis->append({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // An axis has to belong to the chart before a series can be attached to it, and so does the
    // series: hence add first, attach after.
    chart->addAxis(marksAxis, Qt::AlignBottom);
    series->attachAxis(marksAxis);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setRange(0, 1);
    chart->addAxis(m_countAxis, Qt::AlignLeft);
    series->attachAxis(m_countAxis);
    marks->setRenderHint(QPainter::Antialiasing);

    QChart* itemsChart = facility->chart();
    itemsChart->setTitle(tr("Лёгкость вопросов, %"));
    itemsChart->setAnimationOptions(QChart::NoAnimation);
    itemsChart->legend()->setAlignment(Qt::AlignBottom);
    // The room for the bars: a test of ten questions keeps every number under its bar.
    itemsChart->setMargins(QMargins(2, 2, 2, 2));
    itemsChart->setBackgroundRoundness(0);
    m_facility = new QBarSet(tr("вопрос"));
    m_facility->setColor(QColor(0x3b, 0x6e, 0xa8));
    m_flagged = new QBarSet(tr("отмечен ⚠"));
    m_flagged->setColor(QColor(0xd9, 0x8c, 0x1f));
    // Both sets hold a value for each question, one of them 0, so stacking them gives a single bar
    // in one of the two colours.
    auto* facilitySeries = new QStackedBarSeries;
    facilitySeries->append(m_facility);
    facilitySeries->append(m_flagged);
    itemsChart->addSeries(facilitySeries);
    m_questionsAxis = new QBarCategoryAxis;
    m_questionsAxis->setTitleText(tr("№ вопроса"));
    QFont small = m_questionsAxis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_questionsAxis->setLabelsFont(small);
    m_questionsAxis->setTruncateLabels(false);
    itemsChart->addAxis(m_questionsAxis, Qt::AlignBottom);
    facilitySeries->attachAxis(m_questionsAxis);
    auto* shareAxis = new QValueAxis;
    shareAxis->setRange(0, 100);
    // Six ticks over 0 to 100 fall on 0, 20, 40, 60, 80 and 100.
    shareAxis->setTickCount(6);
    shareAxis->setLabelFormat(QStringLiteral("%d"));
    itemsChart->addAxis(shareAxis, Qt::AlignLeft);
    facilitySeries->attachAxis(shareAxis);
    facility->setRenderHint(QPainter::Antialiasing);
}

void ResultsFigures::clear(const QString& note)
{
    m_items->setRowCount(0);
    m_summary->setText(note);
    for (int i = 0; i < 4; ++i)
        m_marks->replace(i, 0);
    m_countAxis->setRange(0, 1);
    showFacility(nullptr);
}

void ResultsFigures::show(const results::Summary& s, const results::SummaryOptions& texts)
{
    m_items->setRowCount(0);
    QStringList lines;
    lines << tr("Попыток: %1, закончено: %2").arg(s.attempts).arg(s.finished);
    lines << tr("Средняя оценка: %1; медиана: %2; разброс: %3")
                 .arg(maybe(s.meanMark), maybe(s.medianMark, 1), maybe(s.sdMark));
    // The counts are indexed by the mark itself, so marks[5] is the number of fives.
    lines << tr("Оценки: «5» — %1, «4» — %2, «3» — %3, «2» — %4")
                 .arg(s.marks[5])
                 .arg(s.marks[4])
                 .arg(s.marks[3])
                 .arg(s.marks[2]);
    lines << tr("Надёжность (KR-20): %1").arg(maybe(s.kr20));
    if (!s.groups.isEmpty())
        lines << tr("Классы: %1").arg(s.groups.join(QStringLiteral(", ")));
    if (s.fewAttempts)
        lines << tr("Меньше %1 законченных попыток: все показатели приблизительны.")
                     .arg(results::kEnoughAttempts);
    m_summary->setText(lines.join(u'\n'));
    // Starting from 1 keeps the axis from shrinking to nothing when no attempt has a mark.
    int top = 1;
    for (int m = 2; m <= 5; ++m) {
        m_marks->replace(m - 2, s.marks[static_cast<size_t>(m)]);
        top = std::max(top, s.marks[static_cast<size_t>(m)]);
    }
    // Whole numbers of attempts on the axis: ticks a step of 1, 2, 5, 10... apart.
    int step = 1;
    // The step grows through 2, 5, 10, 20, 50 and so on until at most five whole steps fit into
    // the highest bar. For 23 attempts: 23/1 and 23/2 are above 5, 23/5 is 4, so the step is 5.
    for (int scale = 1, k = 0; top / step > 5; k = (k + 1) % 3) {
        step = scale * (k == 0 ? 2 : k == 1 ? 5 : 10);
        if (k == 2)
            scale *= 10;
    }
    // Rounds the top up to a whole step: 23 with step 5 gives 25, and 25/5 + 1 makes six ticks,
    // each on a whole number.
    const int end = (top + step - 1) / step * step;
    m_countAxis->setRange(0, end);
    m_countAxis->setTickCount(end / step + 1);

    // The rows must be there before setItem can put cells into them.
    m_items->setRowCount(static_cast<int>(s.questions.size()));
    for (size_t i = 0; i < s.questions.size(); ++i) {
        const results::QuestionStats& q = s.questions[i];
        const int r = static_cast<int>(i);
        QStringList flags;
        if (q.mostlyWrong)
            flags << tr("⚠ большинство ошиблось");
        if (q.reversed)
            flags << tr("⚠ сильные ошибаются чаще слабых");
        m_items->setItem(r, 0, resultsCell(QString::number(q.recordNo), true));
        m_items->setItem(r, 1, resultsCell(safeText(q.firstLine)));
        m_items->setItem(r, 2, resultsCell(QString::number(q.asked), true));
        m_items->setItem(r, 3, resultsCell(percent(q.facility), true));
        m_items->setItem(r, 4, resultsCell(maybe(q.discrimination), true));
        m_items->setItem(r, 5, resultsCell(verdictWord(q.verdict)));
        m_items->setItem(r, 6, resultsCell(maybe(q.efficiency), true));
        // Columns 7 to 12 hold the shares of choices 0 to 5 among the pupils asked. Choice 0 means
        // no answer, so it gets neither the colour of the right answer nor a tooltip.
        for (int c = 0; c <= 5; ++c) {
            auto* cell =
                resultsCell(percent(results::facility(q.choices[static_cast<size_t>(c)], q.asked)), true);
            if (c > 0 && c == q.rightAnswer)
                cell->setBackground(QColor(0xdc, 0xf0, 0xdc));
            if (c > 0) {
                const QString text = answerText(c, q.recordHash, texts);
                cell->setToolTip(text);
            }
            m_items->setItem(r, 7 + c, cell);
        }
        m_items->setItem(r, 13, resultsCell(flags.join(QStringLiteral("; "))));
        // Comes after the row is filled, because item() returns null for a cell not yet set.
        if (q.flagged())
            for (int c : {0, 1, 13})
                m_items->item(r, c)->setBackground(QColor(0xff, 0xf3, 0xc4));
    }
    m_items->resizeColumnsToContents();
    // Fitting to the contents could let one long question push the figures out of sight, so its
    // column is capped afterwards.
    m_items->setColumnWidth(1, std::min(m_items->columnWidth(1), 320));
    showFacility(&s);
}

void ResultsFigures::showFacility(const results::Summary* s)
{
    // Tests differ in length, so the bars are emptied and refilled rather than overwritten by
    // index as the marks are.
    m_facility->remove(0, m_facility->count());
    m_flagged->remove(0, m_flagged->count());
    m_questionsAxis->clear();
    if (!s)
        return;
    QList<qreal> plain, flagged;
    QStringList numbers;
    for (const results::QuestionStats& q : s->questions) {
        const qreal share = q.facility * 100;
        // The two lists and the numbers stay equally long, which keeps each bar above its own
        // question. A flagged question with facility 0.4 adds 0 here and 40 to the other list.
        plain << (q.flagged() ? 0 : share);
        flagged << (q.flagged() ? share : 0);
        // The question's number in its file, as the table's first column gives it.
        numbers << QString::number(q.recordNo);
    }
    m_facility->append(plain);
    m_flagged->append(flagged);
    m_questionsAxis->append(numbers);
}

} // namespace teacher
