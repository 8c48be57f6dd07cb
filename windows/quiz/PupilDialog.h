// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small dialog that asks the pupil's name and class before an attempt, for computer rooms
// where every pupil uses one account. Shown only when the installation asks for it.

#include "core/results/Recording.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quiz {

class PupilDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PupilDialog(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* classEdit() const { return m_class; }

private:
    void textChanged();
    void startClick();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_class = nullptr;
    QPushButton* m_start = nullptr;
};

// Shows the dialog over `parent` until it is answered: no name when the pupil closed it (Esc, the
// close box), and the program's end when that closed it (the session ended meanwhile). Afterwards
// `parent` is active again, its control focused.
results::PupilAnswer askPupilName(QWidget* parent);

} // namespace quiz
