// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test's questions as the workspace's table: a row a question, the rows a teacher chooses,
// and what is done to them (a new question, copies, deletion, a move up or down, a search), each
// an undoable step of the model with its rows chosen after it.

#include "windows/teacher/QuestionModel.h"

#include <QTableView>
#include <vector>

namespace teacher {

class QuestionsView : public QTableView
{
    Q_OBJECT
public:
    explicit QuestionsView(QuestionModel& model, QWidget* parent = nullptr);

    // The rows chosen, in order; the current one when none is selected.
    std::vector<int> chosenRows() const;
    // Chooses `count` rows from `first`, the first of them current and in sight.
    void choose(int first, int count);

    // At the end, or before the first row chosen.
    void addQuestion(bool atEnd);
    void duplicateChosen();
    void deleteChosen();
    // One step up (-1) or down (+1), the rows' order kept.
    void moveChosen(int step);
    // Chooses the next row after the current one with `wanted` in a line or an answer, going on
    // from the top past the last; false when no row has it.
    bool findNext(const QString& wanted);

signals:
    // The form beside the table is to show this row.
    void rowChosen(int row);

private:
    QuestionModel& m_model;
};

} // namespace teacher
