// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installation's settings file: one per computer, written by an administrator, read by every
// user's program (the editor's password hash, the questions folder). Its place is fixed when the
// program is built; no environment variable or file of a user can point the program at another
// one. Code that reads or writes settings takes the file as an argument; the program passes this.
//
// Defined by one of two files, chosen when a program is linked: Installation.cpp for the
// installed programs, tests/support/TestSettings.cpp for every test program, so that no test
// reads the computer's file and the library holds no way to move it.

#include <QString>

namespace runtime {

// The system's settings file: /etc/xdg/velt/quiz.ini unless the build chose another.
QString installationSettingsPath();

// Whether this is a tests' build, which alone honours settings that make a run repeatable (the
// exam options' fixed random start).
bool isTestBuild();

} // namespace runtime
