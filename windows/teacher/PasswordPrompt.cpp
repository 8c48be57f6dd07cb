// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/PasswordPrompt.h"

#include "core/passwords/PasswordCheck.h"
#include "core/runtime/Installation.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace teacher {

// The empty string is the only sign of success, and each other way out returns a sentence to show
// the teacher. A caller must therefore test for empty before it allows editing.
QString askInstallationPassword(QWidget* parent)
{
    const QString settings = runtime::installationSettingsPath();
    // With no password set there is nothing an entry could be checked against, so the test is only
    // viewed and no dialog appears.
    if (!passwords::passwordIsSet(settings))
        return QCoreApplication::translate(
            "teacher::PasswordPrompt",
            "Только просмотр: этот тест может менять любой пользователь компьютера, а "
            "пароль установки не задан (его задаёт администратор командой quiz-password).");
    // Each turn builds a new dialog, so the field is empty again after a wrong entry. The loop
    // ends only with the right password or a dismissed dialog.
    for (;;) {
        QInputDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("passwordDialog"));
        dialog.setWindowTitle(QCoreApplication::translate("teacher::PasswordPrompt", "Учительская"));
        dialog.setLabelText(QCoreApplication::translate(
            "teacher::PasswordPrompt", "Этот тест может менять любой пользователь компьютера. Чтобы "
                                       "править его, введите пароль установки (тот же, что у редактора "
                                       "вопросов):"));
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QCoreApplication::translate("teacher::PasswordPrompt", "Войти"));
        dialog.setCancelButtonText(QCoreApplication::translate("teacher::PasswordPrompt", "Только просмотр"));
        // Escape and the window's close button count as choosing the view, just like the cancel
        // button.
        if (dialog.exec() != QDialog::Accepted)
            return QCoreApplication::translate("teacher::PasswordPrompt",
                                               "Только просмотр: пароль установки не введён.");
        if (passwords::checkPassword(settings, dialog.textValue()))
            return {};
        // Reached only after a wrong entry; once the box is closed the question is asked again.
        QMessageBox box(QMessageBox::Warning,
                        QCoreApplication::translate("teacher::PasswordPrompt", "Учительская"),
                        QCoreApplication::translate("teacher::PasswordPrompt", "Пароль неверен."),
                        QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("wrongPassword"));
        box.exec();
    }
}

} // namespace teacher
