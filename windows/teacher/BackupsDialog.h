// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies of the test that saving and the editor keep beside it, newest first, with their
// dates and question counts; one chosen is brought into the workspace, where saving it keeps the
// test it replaces as the newest copy, so a restore is itself undone by the next one.

#include "core/questions/QuestionRec.h"

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

namespace teacher {

class BackupsDialog : public QDialog
{
    Q_OBJECT
public:
    BackupsDialog(const QString& testPath, QWidget* parent = nullptr);
    // The records of the copy chosen (empty when none was).
    const std::vector<TQuestionRec>& records() const { return m_records; }
    int chosen() const { return m_chosen; }

private:
    void restore();

    QTableWidget* m_list;
    QPushButton* m_restore;
    std::vector<QString> m_paths;
    std::vector<TQuestionRec> m_records;
    int m_chosen = 0;
};

} // namespace teacher
