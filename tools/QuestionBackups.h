// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-questions backups / restore: the copies the editor keeps of a test before it empties it.

#include <QStringList>

namespace tools {

// Exit codes as the other subcommands: 0 done, 1 failure (nothing changed), 2 wrong usage.
int listBackups(const QStringList& args);
int restoreBackup(const QStringList& args);

} // namespace tools
