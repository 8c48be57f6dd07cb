// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/TestAccess.h"

#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace questions {

TestAccess accessTo(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The effective account decides, as it does for open(2); a new version is made beside the
    // file, so the folder must take it.
    const bool exists = ::faccessat(AT_FDCWD, file.constData(), F_OK, AT_EACCESS) == 0;
    // A folder this account may not enter hides whether the test is there: a pupil meets it in a
    // protected exam, and must not be told there is no test.
    if (!exists && errno == EACCES)
        return {TestAccess::None,
                QCoreApplication::translate("QuestionFiles",
                                            "Тест %1 нельзя прочесть: нет доступа к папке %2 (%3).")
                    .arg(path, info.absolutePath(), runtime::systemCause(EACCES))};
    if (exists && ::faccessat(AT_FDCWD, file.constData(), R_OK, AT_EACCESS) != 0)
        return {TestAccess::None, QCoreApplication::translate("QuestionFiles", "Тест %1 нельзя прочесть: %2.")
                                      .arg(path, runtime::systemCause(errno))};
    if (!exists && ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return {TestAccess::None, QCoreApplication::translate(
                                      "QuestionFiles", "Теста %1 нет, а создать его в этой папке нельзя: %2.")
                                      .arg(path, runtime::systemCause(errno))};
    if (exists && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
        return {TestAccess::ReadOnly,
                QCoreApplication::translate(
                    "QuestionFiles",
                    "Только просмотр: менять этот тест может его владелец или учитель из группы, "
                    "которой он дан (%1).")
                    .arg(runtime::systemCause(errno))};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return {TestAccess::ReadOnly,
                QCoreApplication::translate(
                    "QuestionFiles", "Только просмотр: в папку теста %1 нельзя записать новую версию (%2).")
                    .arg(info.absolutePath(), runtime::systemCause(errno))};
    TestAccess write{TestAccess::Write, {}};
    struct stat st
    {
    };
    if (exists && ::stat(file.constData(), &st) == 0 && (st.st_mode & S_IWOTH))
        write.everyoneMayWrite = true;
    // A folder open to all without the sticky bit lets anyone put another file in the test's place.
    if (::stat(folder.constData(), &st) == 0 && (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        write.everyoneMayWrite = true;
    return write;
}

} // namespace questions
