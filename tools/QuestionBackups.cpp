#include "tools/QuestionBackups.h"

#include <cstdio>

namespace tools {

int listBackups(const QStringList&)
{
    std::fputs("quiz-questions: backups: не готово\n", stderr);
    return 2;
}

int restoreBackup(const QStringList&)
{
    std::fputs("quiz-questions: restore: не готово\n", stderr);
    return 2;
}

} // namespace tools
