// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/Backups.h"

#include "core/questions/NewFile.h"
#include "core/runtime/Failures.h"
#include "core/runtime/OsErrors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace questions {
namespace {

[[noreturn]] void failWithErrno(int err)
{
    throw EInOutError(runtime::ioCodeForErrno(err));
}

void copyContents(int from, int to)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (off_t at = 0;;) {
        ssize_t got = ::pread(from, buffer.data(), static_cast<size_t>(buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWithErrno(errno);
        if (got == 0)
            return;
        at += got;
        if (const int err = runtime::writeAll(to, buffer.constData(), got))
            failWithErrno(err);
    }
}

} // namespace

QString backupName(const QString& file, int number)
{
    return file + u'.' + QString::number(number);
}

std::vector<Backup> backupsOf(const QString& file)
{
    std::vector<Backup> found;
    for (int n = 1; n <= kBackupLimit; ++n) {
        const QFileInfo info(backupName(file, n));
        if (info.isFile())
            found.push_back({n, info.filePath(), info.size(), info.lastModified()});
    }
    return found;
}

void keepBackup(const QString& file, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        failWithErrno(errno);
    const QFileInfo info(file);
    NewFile copy;
    try {
        copy.create(QFile::encodeName(info.path()), QFile::encodeName(info.fileName()), 0600);
        // Whoever may read the test may read its copies, no one more.
        if (::fchmod(copy.fd(), st.st_mode & 0666) != 0)
            failWithErrno(errno);
        // and in the test's group where the maker may give it (a group of teachers).
        if (::fchown(copy.fd(), uid_t(-1), st.st_gid) != 0) {
            // Not a member: the copy stays in the maker's group.
        }
        copyContents(fd, copy.fd());
        // Every copy moves one number up; the rename over the last drops the oldest.
        for (int n = kBackupLimit - 1; n >= 1; --n) {
            const QByteArray from = QFile::encodeName(backupName(file, n));
            if (::rename(from.constData(), QFile::encodeName(backupName(file, n + 1)).constData()) != 0 &&
                errno != ENOENT)
                failWithErrno(errno);
        }
        copy.publish(QFile::encodeName(backupName(file, 1)));
    } catch (const std::system_error& e) {
        failWithErrno(e.code().value());
    }
}

} // namespace questions
