// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/QuestionsView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace teacher {
namespace {

// Shows the test's questions as a table over a model owned elsewhere and turns what the teacher
// does into changes of that model. An edit takes the rows from chosenRows, has the model change
// them, then selects the outcome and emits rowChosen, so that whatever shows a single question
// follows the table. Adding, copying, deleting and searching end in choose, which selects one
// unbroken block; moving makes its own selection, as the moved rows may have gaps between them.
TQuestionRec emptyQuestion()
{
    TQuestionRec r = zeroRecord();
    // Answers are counted from 1, so the 0 of a zeroed record would name none of them.
    r.RightAnswer = 1;
    return r;
}

} // namespace

QuestionsView::QuestionsView(QuestionModel& model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setObjectName(QStringLiteral("questions"));
    setAccessibleName(tr("Вопросы теста"));
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    // Rows of one height, measured once: a test of 65,535 questions must not be measured row by row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(QuestionModel::Number, fontMetrics().horizontalAdvance(QStringLiteral("65535")) + 16);
    setColumnWidth(QuestionModel::Line1, 260);
    setColumnWidth(QuestionModel::Line2, 160);
    for (int c = QuestionModel::Answer1; c <= QuestionModel::Answer5; ++c)
        setColumnWidth(c, 110);
    setColumnWidth(QuestionModel::Right, 60);
}

std::vector<int> QuestionsView::chosenRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // With nothing selected the row of the current cell stands in, so the commands still work
    // after a mere move of the cursor.
    if (rows.empty() && currentIndex().isValid())
        rows.push_back(currentIndex().row());
    // The selection lists its rows in the order they were picked; the callers take front() as the
    // topmost row and back() as the lowest.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QuestionsView::choose(int first, int count)
{
    // deleteChosen passes -1 here once the last question is gone: nothing is selected and
    // rowChosen is not emitted.
    if (count <= 0 || first < 0 || first >= m_model.rowCount())
        return;
    QItemSelectionModel* s = selectionModel();
    // NoUpdate moves the current cell without touching the selection, which the next call replaces
    // whole.
    s->setCurrentIndex(m_model.index(first, QuestionModel::Line1), QItemSelectionModel::NoUpdate);
    s->select(QItemSelection(m_model.index(first, 0),
                             m_model.index(first + count - 1, QuestionModel::ColumnCount - 1)),
              QItemSelectionModel::ClearAndSelect);
    scrollTo(m_model.index(first, QuestionModel::Number));
    emit rowChosen(first);
}

void QuestionsView::addQuestion(bool atEnd)
{
    const std::vector<int> rows = chosenRows();
    // With no row chosen the new question goes to the end even when atEnd is false.
    const int row = atEnd || rows.empty() ? m_model.rowCount() : rows.front();
    m_model.insertRecords(row, {emptyQuestion()}, tr("новый вопрос"));
    choose(row, 1);
}

void QuestionsView::duplicateChosen()
{
    const std::vector<int> rows = chosenRows();
    if (rows.empty())
        return;
    std::vector<TQuestionRec> copies;
    for (const int r : rows)
        copies.push_back(m_model.record(r));
    // The copies go in as one block below the lowest chosen row: rows 2 and 5 are copied to 6 and
    // 7.
    const int at = rows.back() + 1;
    m_model.insertRecords(at, copies, tr("копия вопросов"));
    choose(at, static_cast<int>(copies.size()));
}

void QuestionsView::deleteChosen()
{
    const std::vector<int> rows = chosenRows();
    if (rows.empty())
        return;
    m_model.removeRows(rows);
    // The row that moved up into the first gap is chosen, or the new last one: with rows 3 and 4
    // of five deleted, min(3, 2) gives 2.
    choose(std::min(rows.front(), m_model.rowCount() - 1), 1);
}

void QuestionsView::moveChosen(int step)
{
    const std::vector<int> rows = chosenRows();
    if (!m_model.moveRows(rows, step))
        return;
    // Each row is a range of its own, as the chosen ones need not touch: 2 and 5 moved up become 1
    // and 4.
    QItemSelection moved;
    for (const int r : rows)
        moved.select(m_model.index(r + step, 0), m_model.index(r + step, QuestionModel::ColumnCount - 1));
    selectionModel()->setCurrentIndex(m_model.index(rows.front() + step, QuestionModel::Line1),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
    emit rowChosen(rows.front() + step);
}

bool QuestionsView::findNext(const QString& wanted)
{
    const int count = m_model.rowCount();
    // The search begins below the current row, which is therefore looked at last: of ten rows with
    // 7 current, the order is 8, 9, 0 and on to 7.
    const int start = currentIndex().isValid() ? currentIndex().row() + 1 : 0;
    for (int k = 0; k < count; ++k) {
        const int row = (start + k) % count;
        for (int c = QuestionModel::Line1; c <= QuestionModel::Answer5; ++c)
            if (m_model.index(row, c).data().toString().contains(wanted, Qt::CaseInsensitive)) {
                choose(row, 1);
                return true;
            }
    }
    return false;
}

} // namespace teacher
