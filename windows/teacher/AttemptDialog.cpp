// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/AttemptDialog.h"

#include "core/results/AttemptWords.h"
#include "windows/teacher/AttemptModel.h"
#include "windows/teacher/ResultsCells.h"

#include "ui_AttemptDialog.h"

#include <QHeaderView>

namespace teacher {

// Shows one finished or unfinished attempt: a header line with the pupil, the time and the score,
// then a table with a row for each question. Everything is filled in here, and the dialog keeps no
// reference to the attempt or to `texts`. Names and question lines pass through safeText before
// they are shown.
AttemptDialog::AttemptDialog(const results::Attempt& a, const results::SummaryOptions& texts, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AttemptDialog>())
{
    m_ui->setupUi(this);
    // The account's name, a typed one only beside it.
    const QString who = safeText(results::pupilWord(a));
    setWindowTitle(tr("Попытка: %1").arg(who));
    const QString mark = results::markWord(a.finished, a.mark);
    m_ui->attemptHeader->setText(
        tr("%1%2, %3, %4 на %5. Верно %6 из %7, оценка: %8")
            .arg(who,
                 a.pupilClass.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(safeText(a.pupilClass)),
                 safeText(a.login), a.started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                 safeText(a.host))
            .arg(a.right)
            .arg(a.asked)
            .arg(mark));
    QTableWidget* table = m_ui->attemptQuestions;
    table->setRowCount(static_cast<int>(a.questions.size()));
    for (size_t i = 0; i < a.questions.size(); ++i) {
        const results::AskedQuestion& q = a.questions[i];
        const int r = static_cast<int>(i);
        table->setItem(r, 0, resultsCell(QString::number(q.seq), true));
        table->setItem(r, 1, resultsCell(safeText(q.firstLine)));
        table->setItem(r, 2, resultsCell(answerText(q.answer, q.recordHash, texts)));
        table->setItem(r, 3, resultsCell(answerText(q.rightAnswer, q.recordHash, texts)));
        table->setItem(r, 4, resultsCell(q.right ? tr("да") : tr("нет")));
        // Follows the five setItem calls above, because item() returns null for a cell that has
        // not been filled.
        if (!q.right)
            for (int c = 0; c < 5; ++c)
                table->item(r, c)->setBackground(QColor(0xfd, 0xe2, 0xe2));
    }
    table->resizeColumnsToContents();
    // Set after the fit to contents, so the question column takes whatever width the others leave.
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Defined here, where the Ui class is complete, because unique_ptr needs the full type to delete
// it.
AttemptDialog::~AttemptDialog() = default;

} // namespace teacher
