// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionSlot.h"

#include "core/questions/FileLocks.h"
#include "core/questions/FolderEntry.h"
#include "core/runtime/Failures.h"
#include "core/runtime/OsErrors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using questions::heldWithoutSharing;
using questions::LockConflict;
using questions::lockForWriting;
using runtime::IoCode;
constexpr IoCode kNotOpen = IoCode::FileNotOpen;       // AtEnd, ReadNext, CloseSlot on a closed slot
constexpr IoCode kWriteNotOpen = IoCode::AccessDenied; // WriteNext on a closed slot

[[noreturn]] void failWithErrno(int err, bool pathMissing = false)
{
    throw EInOutError(runtime::ioCodeForErrno(err, pathMissing));
}

// ENOENT names a missing file unless the folder it should be in is gone too.
bool folderMissing(const QByteArray& name)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).path());
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return true;
    return st.st_nlink == 0; // the working folder was removed while the program ran
}

void checkOpen(bool open, int recordSize)
{
    if (open)
        throw std::logic_error("open on an open slot");
    if (recordSize <= 0 || recordSize > kRecordSize)
        throw std::logic_error("a slot moves whole question records");
}

} // namespace

QuestionSlot::~QuestionSlot()
{
    // Quietly: a destructor has no one to report a refused release to.
    if (isOpen())
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void QuestionSlot::AttachName(const QString& name)
{
    if (isOpen())
        throw std::logic_error("AttachName on an open slot");
    m_name = name;
}

void QuestionSlot::OpenExisting(int recordSize)
{
    checkOpen(isOpen(), recordSize);
    const int fd = openFile(O_RDONLY);
    if (heldWithoutSharing(fd)) {
        ::close(fd);
        throw EInOutError(IoCode::SharingViolation);
    }
    m_fd = fd;
    m_recordSize = recordSize;
}

void QuestionSlot::CreateEmpty(int recordSize, const BeforeEmptying& beforeEmptying)
{
    checkOpen(isOpen(), recordSize);
    const QByteArray name = QFile::encodeName(m_name);
    for (int attempt = 0;; ++attempt) {
        // Never through a link another account may have put there, never into what is not a
        // regular file (core/questions/FolderEntry.h).
        questions::FolderEntry entry;
        if (const int err = entry.resolve(name))
            failWithErrno(err, err == ENOENT);
        int fd = entry.open(O_RDWR);
        bool made = false;
        if (fd < 0 && errno == ENOENT) {
            fd = entry.open(O_RDWR | O_CREAT | O_EXCL, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                fd = entry.open(O_RDWR); // made by another just now
        }
        if (made)
            questions::shareWithFolderGroup(entry.folderFd(), fd);
        if (fd < 0) {
            const int err = errno;
            failWithErrno(err, err == ENOENT && folderMissing(name));
        }
        struct stat opened, named;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            failWithErrno(EACCES);
        }
        // Emptying waits for the lock, so a refused create leaves the file as it was.
        const int lockFd = questions::openLockFile(entry);
        // Something not a regular file in the lock file's place keeps every writer out.
        const bool lockBlocked = lockFd < 0 && (errno == ELOOP || errno == EINVAL);
        const LockConflict conflict = heldWithoutSharing(fd) ? LockConflict::NotShared
                                      : lockFd >= 0          ? questions::lockWritersFile(lockFd, false)
                                      : lockBlocked          ? LockConflict::Editor
                                                             : lockForWriting(fd, false);
        const auto closeBoth = [&] {
            ::close(fd);
            if (lockFd >= 0)
                ::close(lockFd);
        };
        if (conflict != LockConflict::None) {
            closeBoth();
            throw EInOutError(IoCode::SharingViolation);
        }
        // A command may have put a new file in the old one's place between the open and the lock;
        // the lock must be on the file the name names, else the records would go to one no one
        // will read.
        if (::fstatat(entry.folderFd(), entry.name().constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            closeBoth();
            if (attempt < 3)
                continue;
            throw EInOutError(IoCode::SharingViolation);
        }
        try {
            if (beforeEmptying && opened.st_size > 0)
                beforeEmptying(m_name, fd);
        } catch (...) {
            closeBoth();
            throw;
        }
        if (::ftruncate(fd, 0) != 0) {
            const int err = errno;
            closeBoth();
            failWithErrno(err);
        }
        m_fd = fd;
        m_lockFd = lockFd;
        m_recordSize = recordSize;
        return;
    }
}

int QuestionSlot::openFile(int flags) const
{
    const QByteArray name = QFile::encodeName(m_name);
    int fd;
    do {
        // Not blocking keeps a FIFO put in the file's place from holding the window forever.
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        failWithErrno(err, err == ENOENT && folderMissing(name));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool QuestionSlot::AtEnd()
{
    if (!isOpen())
        throw EInOutError(kNotOpen);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        failWithErrno(errno);
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        failWithErrno(errno);
    return static_cast<unsigned long long>(position) >= static_cast<unsigned long long>(st.st_size);
}

qint64 QuestionSlot::size() const
{
    if (!isOpen())
        throw EInOutError(kNotOpen);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        failWithErrno(errno);
    return st.st_size;
}

void QuestionSlot::ReadNext(TQuestionRec& buffer)
{
    if (!isOpen())
        throw EInOutError(kNotOpen);
    ssize_t got;
    do {
        got = ::read(m_fd, &buffer, static_cast<size_t>(m_recordSize));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        failWithErrno(errno);
    if (got < m_recordSize)
        throw EInOutError(IoCode::ReadBeyondEnd);
}

void QuestionSlot::WriteNext(const TQuestionRec& record)
{
    if (!isOpen())
        throw EInOutError(kWriteNotOpen);
    const off_t before = ::lseek(m_fd, 0, SEEK_CUR);
    ssize_t put;
    do {
        put = ::write(m_fd, &record, static_cast<size_t>(m_recordSize));
    } while (put < 0 && errno == EINTR);
    if (put == m_recordSize)
        return;
    const int err = errno;
    if (put > 0 && before >= 0) {
        // Cut the partial record off again, so that the file stays on the record grid and the
        // next write lands where this one should have.
        const off_t whole = (before + put) / m_recordSize * m_recordSize;
        if (::ftruncate(m_fd, whole) == 0)
            ::lseek(m_fd, whole, SEEK_SET);
    }
    if (put < 0)
        // A file the slot opened for reading only may not be written.
        throw EInOutError(err == EBADF ? IoCode::AccessDenied : runtime::ioCodeForErrno(err));
    throw EInOutError(IoCode::DiskFull);
}

void QuestionSlot::CloseSlot()
{
    if (!isOpen())
        throw EInOutError(kNotOpen);
    const int fd = m_fd;
    m_fd = -1; // closed even when the system refuses the release
    const int closed = ::close(fd);
    const int err = errno;
    if (m_lockFd >= 0)
        ::close(m_lockFd); // after the file: no writer comes in before its last write is done
    m_lockFd = -1;
    if (closed != 0 && err != EINTR)
        failWithErrno(err);
}
