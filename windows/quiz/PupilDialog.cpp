// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quiz/PupilDialog.h"

#include "core/runtime/TypedText.h"
#include "toolkit/Guard.h"
#include "toolkit/ModalReturn.h"
#include "toolkit/Resources.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace quiz {

namespace {
// Room for a long double-barrelled name with a first name ("Щукина-Дробышевская Анастасия").
constexpr int kFieldWidth = 320;

// Takes only what shows as it is typed: a name with a direction override or an invisible sign
// could read in the results as a classmate's.
class ShownAsTyped final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return runtime::showsAsTyped(input) ? Acceptable : Invalid;
    }
};
} // namespace

PupilDialog::PupilDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PupilDialog"));
    setWindowTitle(QStringLiteral("Кто отвечает?"));
    setWindowIcon(toolkit::programIcon());
    setFont(toolkit::pixelFont(QStringLiteral("Baltica"), 16));
    setModal(true);
    auto* why = new QLabel(QStringLiteral("Фамилию и имя увидит учитель в результатах"), this);
    why->setObjectName(QStringLiteral("PupilWhy"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("PupilName"));
    m_name->setMaxLength(80);
    m_name->setMinimumWidth(kFieldWidth);
    m_class = new QLineEdit(this);
    m_class->setObjectName(QStringLiteral("PupilClass"));
    m_class->setMaxLength(20);
    m_class->setMinimumWidth(kFieldWidth);
    for (QLineEdit* field : {m_name, m_class})
        field->setValidator(new ShownAsTyped(field));
    m_start = new QPushButton(QStringLiteral("Начать"), this);
    m_start->setObjectName(QStringLiteral("StartButton"));
    m_start->setDefault(true);
    m_start->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Фамилия и имя:"), m_name);
    form->addRow(QStringLiteral("&Класс:"), m_class);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(why);
    layout->addLayout(form);
    layout->addWidget(m_start, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    toolkit::connectHandler(m_name, &QLineEdit::textChanged, this, &PupilDialog::textChanged);
    toolkit::connectHandler(m_start, &QPushButton::clicked, this, &PupilDialog::startClick);
}

void PupilDialog::textChanged()
{
    // Spaces alone are no name: "  " trims to nothing and the button stays disabled. The class is
    // not looked at and may be left empty.
    m_start->setEnabled(!m_name->text().trimmed().isEmpty());
}

void PupilDialog::startClick()
{
    accept();
}

results::PupilAnswer askPupilName(QWidget* parent)
{
    // The quiz window keeps the keyboard once the dialog has gone.
    toolkit::ModalReturn back(parent);
    // Declared after `back` and so destroyed before it: the dialog is already gone when `back` is
    // destroyed.
    PupilDialog dialog(parent);
    results::PupilAnswer answer;
    // The fields keep the text as typed, so it is trimmed again here. If the dialog was not
    // accepted, the name stays as `answer` was created.
    if (dialog.exec() == QDialog::Accepted)
        answer.name =
            results::PupilName{dialog.nameEdit()->text().trimmed(), dialog.classEdit()->text().trimmed()};
    // Closed by the pupil, the dialog is hidden; still shown, its loop was ended by the program's.
    answer.programEnding = dialog.isVisible();
    return answer;
}

} // namespace quiz
