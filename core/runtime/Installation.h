// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installation's settings file: one per computer, written by an administrator, read by every
// user's program (the editor's password hash, the questions folder). Its place is fixed when the
// program is built; no environment variable or file of a user can point the program at another
// one. Code that reads or writes settings takes the file as an argument; the program passes this.

#include <QString>

namespace runtime {

// The system's settings file, /etc/xdg/velt/quiz.ini unless the build chose another, or the file
// this process was told to use instead.
QString installationSettingsPath();

// Makes this process use `file` as its installation's settings (an empty name: the system's
// again). Only tests call it, in their own process or in the tests' builds of the commands.
void setInstallationSettingsPath(const QString& file);

} // namespace runtime
