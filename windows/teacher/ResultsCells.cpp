// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsCells.h"

#include "windows/teacher/AttemptModel.h"

#include <QCoreApplication>

namespace teacher {

// Makes the cells of the results tables and words a pupil's answer for them, falling back to the
// bare number when the answer's text is unknown or blank.
QTableWidgetItem* resultsCell(const QString& text, bool number)
{
    auto* i = new QTableWidgetItem(text);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QString answerText(int answer, const QString& recordHash, const results::SummaryOptions& texts)
{
    if (answer < 1 || answer > 5)
        return QCoreApplication::translate("teacher::ResultsCells", "нет ответа");
    // Answers count from 1 and the stored texts from 0, so answer 3 reads element 2.
    const auto it = texts.answerTexts.constFind(recordHash);
    if (it == texts.answerTexts.constEnd() || (*it)[static_cast<size_t>(answer - 1)].trimmed().isEmpty())
        return QString::number(answer);
    // The number is filled in first, so a "%1" within the answer's own text is left as it is.
    return QStringLiteral("%1 — %2").arg(answer).arg(safeText((*it)[static_cast<size_t>(answer - 1)]));
}

} // namespace teacher
