// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question as the pupil will meet it: drawn by the quiz window itself (its layout, faces and
// sizes through the toolkit), never shown on the screen as a window of its own, and grabbed into
// the workspace; with a line naming what the window cuts off.

#include "core/questions/QuestionRec.h"

#include <QLabel>
#include <QWidget>
#include <memory>

class TAnsForm;

namespace teacher {

class QuizPreview : public QWidget
{
    Q_OBJECT
public:
    explicit QuizPreview(QWidget* parent = nullptr);
    ~QuizPreview() override;
    void showRecord(const TQuestionRec& record);
    void clear();
    // The window the preview draws with, for the tests.
    TAnsForm* quizWindow() const { return m_form.get(); }

private:
    std::unique_ptr<TAnsForm> m_form;
    QLabel* m_picture;
    QLabel* m_warning;
};

} // namespace teacher
