// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/Backups.h"

#include "core/questions/FolderEntry.h"

#include "core/questions/NewFile.h"
#include "core/questions/QuestionRec.h"
#include "core/runtime/Failures.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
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

qint64 backupSizeLimit()
{
    return kQuizQuestionLimit * kRecordSize;
}

namespace {

int openFolderOf(const QString& file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).path());
    int fd;
    do {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

struct Closing
{
    int fd;
    ~Closing()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Why a file of this kind and size is no copy; empty for a copy.
QString whyNotACopy(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return kindOfEntry(st.st_mode);
    if (st.st_size % kRecordSize != 0)
        return QCoreApplication::translate("QuestionFiles", "размер %1 байт — не целое число вопросов")
            .arg(st.st_size);
    if (st.st_size > backupSizeLimit())
        return QCoreApplication::translate("QuestionFiles", "размер %1 байт больше, чем у любого теста")
            .arg(st.st_size);
    return {};
}

// Opens the entry `name` of the folder for reading without following a link or blocking on a
// FIFO; -1 with `why` set for what is no copy.
int openCopy(int folderFd, const QByteArray& name, struct stat* st, QString* why)
{
    if (::fstatat(folderFd, name.constData(), st, AT_SYMLINK_NOFOLLOW) != 0) {
        *why = runtime::systemCause(errno);
        return -1;
    }
    if (!(*why = whyNotACopy(*st)).isEmpty())
        return -1;
    const int fd =
        ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = errno == ELOOP ? kindOfEntry(S_IFLNK) : runtime::systemCause(errno);
        return -1;
    }
    // What was opened is what counts: the name may have been given to something else meanwhile.
    if (::fstat(fd, st) != 0 || !(*why = whyNotACopy(*st)).isEmpty()) {
        if (why->isEmpty())
            *why = runtime::systemCause(errno);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::vector<Backup> backupsOf(const QString& file)
{
    std::vector<Backup> found;
    const Closing folder{openFolderOf(file)};
    if (folder.fd < 0)
        return found;
    for (int n = 1; n <= kBackupLimit; ++n) {
        const QString path = backupName(file, n);
        const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
        struct stat st;
        if (::fstatat(folder.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        QString why;
        const Closing copy{openCopy(folder.fd, name, &st, &why)};
        found.push_back({n, path, static_cast<qint64>(st.st_size),
                         QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec), why});
    }
    return found;
}

int openBackup(const QString& file, int number, QString* why)
{
    const Closing folder{openFolderOf(file)};
    if (folder.fd < 0) {
        *why = runtime::systemCause(errno);
        return -1;
    }
    struct stat st;
    return openCopy(folder.fd, QFile::encodeName(QFileInfo(backupName(file, number)).fileName()), &st, why);
}

void keepBackup(const QString& file, int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        failWithErrno(errno);
    const QFileInfo info(file);
    const Closing folder{openFolderOf(file)};
    if (folder.fd < 0)
        failWithErrno(errno);
    NewFile copy;
    try {
        copy.create(folder.fd, QFile::encodeName(info.fileName()), 0600);
        // Whoever may read the test may read its copies, no one more.
        if (::fchmod(copy.fd(), st.st_mode & 0666) != 0)
            failWithErrno(errno);
        // and in the test's group where the maker may give it (a group of teachers).
        if (::fchown(copy.fd(), uid_t(-1), st.st_gid) != 0) {
            // Not a member: the copy stays in the maker's group.
        }
        copyContents(fd, copy.fd());
        // Every copy moves one number up; the rename over the last drops the oldest.
        // Names in the folder held open: renaming moves a link itself, never what it names.
        const auto nameOf = [&](int n) {
            return QFile::encodeName(QFileInfo(backupName(file, n)).fileName());
        };
        for (int n = kBackupLimit - 1; n >= 1; --n) {
            if (::renameat(folder.fd, nameOf(n).constData(), folder.fd, nameOf(n + 1).constData()) != 0 &&
                errno != ENOENT)
                failWithErrno(errno);
        }
        copy.publish(nameOf(1));
    } catch (const std::system_error& e) {
        failWithErrno(e.code().value());
    }
}

} // namespace questions
