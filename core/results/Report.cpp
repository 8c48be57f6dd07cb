// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Report.h"

#include "core/results/Statistics.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace results {
namespace {

// The mark colours of the quiz window, darkened where white text or a white page needs it.
const char* const kMarkColour[6] = {"#9e9e9e", "#9e9e9e", "#d32f2f", "#1e4fd8", "#e0b000", "#2e7d32"};
const char* const kRightColour = "#2e7d32";
const char* const kWrongColour = "#b0b7c3";
const char* const kFlagColour = "#d32f2f";

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

QString num(double v, int decimals = 2)
{
    return QString::number(v, 'f', decimals);
}

QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void marksChart(QString& out, const Summary& s, int unfinished)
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
    bars.push_back({QStringLiteral("не закончен"), unfinished, kMarkColour[0]});
    const int most = std::max(1, std::max_element(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
                                     return a.count < b.count;
                                 })->count);
    const int width = 420, height = 220, top = 20, bottom = 40, barWidth = 60, gap = 20;
    const int plot = height - top - bottom;
    out += QStringLiteral("<svg class=\"chart\" id=\"marks-chart\" "
                          "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                          "aria-label=\"Распределение оценок\">")
               .arg(width)
               .arg(height);
    out += QStringLiteral("<line x1=\"10\" y1=\"%1\" x2=\"%2\" y2=\"%1\" stroke=\"#444\"/>")
               .arg(top + plot)
               .arg(width - 10);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int x = 20 + static_cast<int>(i) * (barWidth + gap);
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

void facilityChart(QString& out, const Summary& s)
{
    const int rowHeight = 18, left = 60, barMax = 360, width = left + barMax + 60;
    const int height = 30 + rowHeight * static_cast<int>(s.questions.size());
    out += QStringLiteral("<svg class=\"chart\" id=\"facility-chart\" "
                          "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                          "aria-label=\"Доля правильных ответов по вопросам\">")
               .arg(width)
               .arg(height);
    const int half = left + barMax / 2;
    out += QStringLiteral(
               "<line x1=\"%1\" y1=\"0\" x2=\"%1\" y2=\"%2\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>"
               "<text x=\"%1\" y=\"%3\" text-anchor=\"middle\">50%</text>")
               .arg(half)
               .arg(height - 20)
               .arg(height - 6);
    for (size_t i = 0; i < s.questions.size(); ++i) {
        const QuestionStats& q = s.questions[i];
        const int y = 4 + static_cast<int>(i) * rowHeight;
        const int w = static_cast<int>(q.facility * barMax + 0.5);
        out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
                   .arg(left - 6)
                   .arg(y + 12)
                   .arg(i + 1);
        out += QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                              "<title>%6%</title></rect>")
                   .arg(left)
                   .arg(y)
                   .arg(w)
                   .arg(rowHeight - 4)
                   .arg(QLatin1StringView(q.flagged() ? kFlagColour : kRightColour))
                   .arg(num(q.facility * 100, 0));
        out += QStringLiteral("<text x=\"%1\" y=\"%2\">%3%</text>")
                   .arg(left + w + 4)
                   .arg(y + 12)
                   .arg(num(q.facility * 100, 0));
    }
    out += QStringLiteral("</svg>");
}

// One bar split by how often each answer was chosen; the right one in green.
void choicesBar(QString& out, const QuestionStats& q)
{
    const int width = 180, height = 14;
    out += QStringLiteral("<svg class=\"choices\" width=\"%1\" "
                          "height=\"%2\" viewBox=\"0 0 %1 %2\">")
               .arg(width)
               .arg(height);
    const int total = std::max(1, q.asked);
    int x = 0;
    const char* const shades[6] = {"#e6e6e6", "#b0b7c3", "#8d97a8", "#b0b7c3", "#8d97a8", "#b0b7c3"};
    for (int option = 1; option <= 6; ++option) {
        const int c = option == 6 ? 0 : option;
        const int n = q.choices[static_cast<size_t>(c)];
        if (n == 0)
            continue;
        const int w = n * width / total;
        const char* colour = c == q.rightAnswer && c != 0 ? kRightColour : shades[c];
        out += QStringLiteral("<rect x=\"%1\" y=\"0\" width=\"%2\" height=\"%3\" fill=\"%4\" stroke=\"#fff\">"
                              "<title>%5: %6</title></rect>")
                   .arg(x)
                   .arg(w)
                   .arg(height)
                   .arg(QLatin1StringView(colour),
                        c == 0 ? QStringLiteral("без ответа") : QStringLiteral("ответ %1").arg(c))
                   .arg(n);
        x += w;
    }
    out += QStringLiteral("</svg>");
}

const char* const kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;background:#fff}"
    "h1{font-size:22px}h2{font-size:18px;margin-top:28px}"
    "table{border-collapse:collapse;font-size:13px}"
    "th,td{border:1px solid #ccc;padding:3px 6px;text-align:left;vertical-align:middle}"
    "th{background:#f0f0f0}td.n{text-align:right}"
    "tr.flag td{background:#fdecea}td.counts{white-space:nowrap}"
    ".chart text{font:12px sans-serif;fill:#222}"
    ".note{color:#555;font-size:13px;max-width:900px}";

} // namespace

QByteArray htmlReport(const std::vector<Attempt>& attempts, const ReportInfo& info)
{
    const Summary s = summarise(attempts);
    QString out;
    out.reserve(static_cast<qsizetype>(attempts.size()) * 220 + 20000);
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                          "<title>Результаты опроса</title><style>");
    out += QLatin1StringView(kStyle);
    out += QStringLiteral("</style></head><body><h1>Результаты опроса</h1>");
    out += QStringLiteral("<p class=\"note\">Источник: %1. %2Составлено %3.</p>")
               .arg(esc(info.source),
                    info.selection.isEmpty() ? QString()
                                             : QStringLiteral("Отбор: %1. ").arg(esc(info.selection)),
                    localTime(info.made));

    const int unfinished = s.attempts - s.finished;
    out += QStringLiteral("<p>Попыток: %1, закончено: %2, не закончено: %3. Средняя оценка: %4. "
                          "Надёжность теста (KR-20): %5.</p>")
               .arg(s.attempts)
               .arg(s.finished)
               .arg(unfinished)
               .arg(s.meanMark ? num(*s.meanMark) : QStringLiteral("—"),
                    s.kr20 ? QStringLiteral("%1 (по %2 попыткам со всеми вопросами)")
                                 .arg(num(*s.kr20))
                                 .arg(s.kr20Attempts)
                           : QStringLiteral("— (нужно не меньше двух вопросов и двух попыток со всеми "
                                            "вопросами и разными итогами)"));

    out += QStringLiteral("<h2>Оценки</h2>");
    marksChart(out, s, unfinished);

    out += QStringLiteral("<h2>Вопросы</h2><p class=\"note\">Лёгкость — доля правильных ответов среди "
                          "закончивших. Различение — точечно-бисериальная корреляция ответа на вопрос с "
                          "числом правильных ответов на остальные вопросы: чем выше, тем лучше вопрос "
                          "отделяет сильных от слабых. Отмечены (!) вопросы, на которые большинство "
                          "ответило неверно (лёгкость ниже 50%), и вопросы, на которых сильные ошибаются "
                          "чаще слабых (различение меньше нуля).</p>");
    if (s.questions.empty()) {
        out += QStringLiteral("<p>Нет законченных попыток с вопросами.</p>");
    } else {
        facilityChart(out, s);
        out += QStringLiteral("<table id=\"questions\"><tr><th>№</th><th>Запись</th><th>Первая строка "
                              "вопроса</th><th>Задан</th><th>Лёгкость</th><th>Различение</th><th>Выбор "
                              "ответов</th><th>1 / 2 / 3 / 4 / 5 / без ответа</th><th>Отметка</th></tr>");
        for (size_t i = 0; i < s.questions.size(); ++i) {
            const QuestionStats& q = s.questions[i];
            QStringList flags;
            if (q.mostlyWrong)
                flags << QStringLiteral("! большинство ошиблось");
            if (q.reversed)
                flags << QStringLiteral("! сильные ошибаются чаще слабых");
            QStringList counts;
            for (int c = 1; c <= 5; ++c)
                counts << (c == q.rightAnswer
                               ? QStringLiteral("<b>%1</b>").arg(q.choices[static_cast<size_t>(c)])
                               : QString::number(q.choices[static_cast<size_t>(c)]));
            counts << QString::number(q.choices[0]);
            out +=
                QStringLiteral("<tr%1><td class=\"n\">%2</td><td class=\"n\">%3</td><td>%4</td>"
                               "<td class=\"n\">%5</td><td class=\"n\">%6%</td><td class=\"n\">%7</td><td>")
                    .arg(q.flagged() ? QStringLiteral(" class=\"flag\"") : QString())
                    .arg(i + 1)
                    .arg(q.recordNo)
                    .arg(esc(q.firstLine))
                    .arg(q.asked)
                    .arg(num(q.facility * 100, 0),
                         q.discrimination ? num(*q.discrimination) : QStringLiteral("—"));
            choicesBar(out, q);
            out += QStringLiteral("</td><td class=\"counts\">%1</td><td>%2</td></tr>")
                       .arg(counts.join(QStringLiteral(" / ")), esc(flags.join(QStringLiteral("; "))));
        }
        out += QStringLiteral("</table><p class=\"note\">Правильный ответ выделен: жирным в числах, "
                              "зелёным на полосе.</p>");
    }

    const bool judged = info.judged || std::any_of(attempts.begin(), attempts.end(), recordedByJudge);
    out += QStringLiteral("<h2>Попытки</h2><table id=\"attempts\"><tr><th>Начало</th><th>Ученик</th>"
                          "<th>Класс</th><th>Учётная запись</th><th>Компьютер</th><th>Папка вопросов</th>"
                          "<th>Задано</th><th>Верно</th><th>Оценка</th></tr>");
    for (const Attempt& a : attempts) {
        out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                              "<td class=\"n\">%7</td><td class=\"n\">%8</td><td class=\"n\">%9</td></tr>")
                   .arg(localTime(a.started), esc(a.pupil()), esc(a.pupilClass), esc(a.login), esc(a.host),
                        esc(a.questionsFolder), QString::number(a.asked), QString::number(a.right),
                        (!a.finished ? QStringLiteral("не закончен")
                         : a.mark    ? QString::number(*a.mark)
                                     : QStringLiteral("—")) +
                            (judged && !recordedByJudge(a)
                                 ? QStringLiteral(" <span class=\"unchecked\">%1</span>").arg(uncheckedText())
                                 : QString()));
    }
    out += QStringLiteral("</table></body></html>\n");
    return out.toUtf8();
}

} // namespace results
