// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up and shutdown of the program: the four windows, created once and hidden at start-up in
// the order MainForm, DataForm, AnsForm, PassDlg, and alive for the whole run.

#include <QString>

namespace app {

// Creates the four windows, hidden, in the order MainForm, DataForm, AnsForm, PassDlg.
void createWindows();
// Hides and destroys them; no close handler runs.
void destroyWindows();
// The application-wide look and rules, once the QApplication exists.
void configureApplication(const QString& title);
// What the box says when the windows cannot be created: the failure's kind, the program's file
// and the message as the error box would show it.
QString startupFailureText(const QString& kind, const QString& module, const QString& message);
// The end of a run: the shutdown hooks, then the windows hidden and destroyed, which closes the
// files they still hold.
void shutdown();
// The program from start to exit code.
int runProgram(int argc, char** argv);

} // namespace app
