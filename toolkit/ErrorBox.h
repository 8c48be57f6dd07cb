// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace toolkit {

// The application title, derived once at start-up; the caption of the error box.
const QString& applicationTitle();
void setApplicationTitle(const QString& title);

// The text as the error box shows it: a "." is added unless the last character, by its
// windows-1251 code, is "." or below it.
QString errorBoxText(const QString& message);

// The modal error box: stop icon, one "OK" button, the application title as caption. All the
// program's windows are disabled while it is up; afterwards the window that was active is again.
void showErrorBox(const QString& message);

} // namespace toolkit
