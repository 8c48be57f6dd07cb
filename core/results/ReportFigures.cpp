// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ReportFigures.h"

#include "core/results/ReportWords.h"

#include <cmath>

namespace results::reportparts {

// Appends the counts, the marks, the reliability and a note on KR-20, in that order. The note is
// written even when the test has no KR-20, since the dash needs explaining too. Only numbers and
// fixed phrases go in, so nothing here is escaped.
void writeFigures(QString& out, const Summary& s)
{
    const int unfinished = s.attempts - s.finished;
    out += QStringLiteral("<p class=\"figures\">%1: %2, %3.</p>")
               .arg(attemptsCount(s.attempts), finishedCount(s.finished, true),
                    finishedCount(unfinished, false));
    // The median gets a decimal only when it falls between two marks: 3.5 is written «3,5», but 4
    // is written «4». Its presence is tested before it is read, and maybe() writes a dash for a
    // figure that is absent.
    out += QStringLiteral("<p class=\"figures\">Оценка: средняя %1, медиана %2, стандартное отклонение %3 "
                          "(насколько оценки расходятся от средней).</p>")
               .arg(maybe(s.meanMark),
                    maybe(s.medianMark, s.medianMark && std::floor(*s.medianMark) != *s.medianMark ? 1 : 0),
                    maybe(s.sdMark));
    QString sentence;
    // Whether kr20 has a value decides which field is read: reliability for the wording of the
    // band, or noKr20 for the reason there is no figure.
    if (s.kr20) {
        QString band;
        switch (s.reliability) {
        case Reliability::Good:
            band = QStringLiteral("хорошо: оценки мало зависят от случая");
            break;
        case Reliability::Acceptable:
            band = QStringLiteral("приемлемо для контрольной в классе");
            break;
        // Any band other than the two above gets the wording for low reliability.
        default:
            band = QStringLiteral("низко: оценки заметно зависят от случая; добавьте вопросов или замените "
                                  "вопросы со «слабо» и «проверьте ответ»");
            break;
        }
        sentence = QStringLiteral("Надёжность теста (KR-20) %1 %2 — %3.")
                       .arg(num(*s.kr20), overAttempts(s.kr20Attempts), band);
    } else {
        QString why;
        switch (s.noKr20) {
        case NoKr20::DifferentSets:
            why =
                QStringLiteral("ученики получили разные наборы вопросов (вопросы выбирались из файла), и их "
                               "итоги не сравнить между собой");
            break;
        case NoKr20::NoSpread:
            why = QStringLiteral("у всех закончивших одинаковое число верных ответов");
            break;
        // Any other reason is worded as too few questions or finished attempts.
        default:
            why = QStringLiteral("нужно не меньше двух вопросов и двух законченных попыток");
            break;
        }
        sentence = QStringLiteral("Надёжность теста (KR-20): — (%1).").arg(why);
    }
    out += QStringLiteral("<p class=\"figures reliability\">%1</p>").arg(sentence);
    // The two thresholds come from the constants, so the text follows when they change. They are
    // shown with one decimal, so a finer value would appear rounded.
    out +=
        QStringLiteral("<p class=\"note\">KR-20 (формула Кудера — Ричардсона) показывает, насколько "
                       "согласованно вопросы теста измеряют одно и то же: от 0 до 1, чем больше, тем меньше "
                       "оценка ученика зависит от случая. Для контрольной в классе достаточно %1 и больше, "
                       "%2 и больше — хорошо.</p>")
            .arg(num(kFairReliability, 1), num(kGoodReliability, 1));
}

} // namespace results::reportparts
