// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installation's settings file: one per computer, written by an administrator, read by every
// user's program (the editor's password hash among them). Its place is fixed when the program is
// built; no environment variable or file of a user can point the program at another one. Code that
// reads or writes settings takes the file as an argument, so tests pass one of their own.

#include <QString>

namespace runtime {

// The system's settings file, /etc/xdg/velt/quiz.ini unless the build chose another.
QString installationSettingsPath();

} // namespace runtime
