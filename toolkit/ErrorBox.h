// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class Exception;
class QMessageBox;

namespace toolkit {

// The application title, derived once at start-up; the caption of the error box.
const QString& applicationTitle();
void setApplicationTitle(const QString& title);

// The text as the error box shows it: a "." is added unless the last character, by its
// windows-1251 code, is "." or below it.
QString errorBoxText(const QString& message);

// What a person should do about a failure, in one line under its message; empty for none. The
// program's start-up gives the advice for the questions file's failures.
using FailureAdvice = std::function<QString(const Exception&)>;
void setFailureAdvice(FailureAdvice advice);
QString adviceFor(const Exception& failure) noexcept;

// The modal error box: stop icon, one "OK" button, the application title as caption, the advice
// (if any) as its second line. All the program's windows are disabled while it is up;
// afterwards the window that was active is again, with its control focused.
void showErrorBox(const QString& message, const QString& advice = QString());

// The look of every message box of the program: the program's icon on its title bar and no
// icons on its buttons (whatever the desktop's theme puts on dialog buttons).
void prepareMessageBox(QMessageBox& box);

} // namespace toolkit
