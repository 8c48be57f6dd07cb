// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test's exam options as the teacher sets them: shuffling, a draw from the test, a time
// limit. An option the installation's settings fix is shown with the installation's value,
// unchangeable, and says so; the teacher's own value stays in the file for when it is lifted.

#include "core/exam/ExamPlan.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

namespace teacher {

class ExamOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    // `teachers`: the test's own options; `settingsFile`: the installation's settings;
    // `questionCount`: the test's questions, for what a draw can ask.
    ExamOptionsDialog(const exam::ExamOptions& teachers, const QString& settingsFile, int questionCount,
                      QWidget* parent = nullptr);
    // The teacher's options as set here (what the dialog does not show, a seed, kept).
    exam::ExamOptions options() const;

private:
    exam::ExamOptions m_teachers;
    exam::OptionKeys m_fixed;
    QComboBox* m_shuffle;
    QSpinBox* m_draw;
    QSpinBox* m_time;
};

} // namespace teacher
