// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the questions file is: "tovi.rec" in the questions folder that the installation's
// settings name (key "questions/folder"), or in the current folder when they name none. One
// shared folder lets a whole class take the same test.

#include <QString>

namespace questions {

// The questions folder named in the settings file `settingsFile`; empty when none is named.
QString questionsFolder(const QString& settingsFile);

// The file's name as the quiz window, the editor and the commands attach it: a path in the
// folder `settingsFile` names, else the bare "tovi.rec".
QString questionsFileName(const QString& settingsFile);

// The same, from the installation's settings file (core/runtime/Installation.h).
QString questionsFileName();

} // namespace questions
