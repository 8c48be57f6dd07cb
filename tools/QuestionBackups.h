#pragma once
// quiz-questions backups / restore: the copies the editor keeps of a test before it empties it.

#include <QStringList>

namespace tools {

int listBackups(const QStringList& args);
int restoreBackup(const QStringList& args);

} // namespace tools
