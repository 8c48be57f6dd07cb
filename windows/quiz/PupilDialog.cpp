// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quiz/PupilDialog.h"

#include "toolkit/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiz {

PupilDialog::PupilDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PupilDialog"));
    setWindowTitle(QStringLiteral("Кто отвечает?"));
    setModal(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("PupilName"));
    m_name->setMaxLength(80);
    m_class = new QLineEdit(this);
    m_class->setObjectName(QStringLiteral("PupilClass"));
    m_class->setMaxLength(20);
    m_start = new QPushButton(QStringLiteral("Начать"), this);
    m_start->setObjectName(QStringLiteral("StartButton"));
    m_start->setDefault(true);
    m_start->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Фамилия и имя:"), m_name);
    form->addRow(QStringLiteral("&Класс:"), m_class);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_start, 0, Qt::AlignRight);

    toolkit::connectHandler(m_name, &QLineEdit::textChanged, this, &PupilDialog::textChanged);
    toolkit::connectHandler(m_start, &QPushButton::clicked, this, &PupilDialog::startClick);
}

void PupilDialog::textChanged()
{
    m_start->setEnabled(!m_name->text().trimmed().isEmpty());
}

void PupilDialog::startClick()
{
    accept();
}

results::PupilAnswer askPupilName(QWidget* parent)
{
    PupilDialog dialog(parent);
    results::PupilAnswer answer;
    if (dialog.exec() == QDialog::Accepted)
        answer.name =
            results::PupilName{dialog.nameEdit()->text().trimmed(), dialog.classEdit()->text().trimmed()};
    // Closed by the pupil, the dialog is hidden; still shown, its loop was ended by the program's.
    answer.programEnding = dialog.isVisible();
    return answer;
}

} // namespace quiz
