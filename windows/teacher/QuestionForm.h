// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form beside the questions table: the current question's four lines, five answers and
// right answer, each field with a live count of its 70 characters, and the question's warnings.
// Every edit goes to the model as an undoable change.

#include "windows/teacher/QuestionModel.h"
#include "windows/teacher/QuizPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
#include <array>

namespace teacher {

class QuestionForm : public QWidget
{
    Q_OBJECT
public:
    explicit QuestionForm(QuestionModel& model, QWidget* parent = nullptr);
    // Shows row `row` (-1: none).
    void showRow(int row);
    int row() const { return m_row; }
    void setReadOnly(bool readOnly);

private:
    void fieldEdited(int field, const QString& text);
    void rightEdited(int value);
    void refresh();

    QuestionModel& m_model;
    int m_row = -1;
    bool m_readOnly = false;
    bool m_filling = false;
    QLabel* m_title;
    // The four question lines, then the five answers.
    std::array<QLineEdit*, kQuestionLineCount + kAnswerCount> m_fields{};
    std::array<QLabel*, kQuestionLineCount + kAnswerCount> m_counters{};
    QSpinBox* m_right;
    QLabel* m_warnings;
    QuizPreview* m_preview;
};

} // namespace teacher
