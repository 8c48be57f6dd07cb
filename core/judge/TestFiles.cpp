// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/TestFiles.h"

#include "core/questions/FileLocks.h"
#include "core/runtime/Failures.h"
#include "core/runtime/OsErrors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace judge {
namespace {

using runtime::IoCode;

// Opens the test and its options file as plain regular files, reads the test whole with its
// SHA-256, and caches it while the file's identity stands. Control runs from openTest, which
// checks the open descriptor and the writers' lock, to readAll and then keep, which fills the
// cache. test() does this in one call; a caller with its own thread asks mustRead, runs readWhole
// there and hands the result to keep. The cached members carry no lock, so only readWhole, which
// uses none of them, fits another thread.
bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Closes a descriptor on every way out.
struct Fd
{
    // -1 owns nothing, so the destructor is harmless when the open throws before a descriptor is
    // assigned.
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void refuse(const QString& name, mode_t mode)
{
    qWarning("quiz-judge: %s is %s, not a regular file: refused", qPrintable(name), fileKind(mode));
    throw EInOutError(IoCode::AccessDenied);
}

// Opens `name` for reading, never through a link and never waiting on a FIFO or a device.
int openPlain(const QString& name, struct stat& st, bool missingIsNone)
{
    const QByteArray path = QFile::encodeName(name);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Kept at once, since lstat and access below may overwrite errno.
        const int err = errno;
        if (err == ENOENT && missingIsNone)
            return -1;
        struct stat link;
        // O_NOFOLLOW gives ELOOP for a link as the last part of the path. A loop among its folders
        // gives it too, but then lstat fails as well and the general error below is thrown.
        if (err == ELOOP && ::lstat(path.constData(), &link) == 0)
            refuse(name, link.st_mode);
        const QByteArray folder = QFile::encodeName(QFileInfo(name).path());
        // ENOENT alone does not tell a missing file from a missing folder, so the folder is
        // probed.
        throw EInOutError(
            runtime::ioCodeForErrno(err, err == ENOENT && ::access(folder.constData(), F_OK) != 0));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const mode_t mode = st.st_mode;
        ::close(fd);
        refuse(name, mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

const char* fileKind(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFIFO:
        return "a FIFO";
    case S_IFLNK:
        return "a link";
    case S_IFDIR:
        return "a folder";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "not a regular file";
    }
}

bool TestFiles::Stamp::operator==(const Stamp& o) const
{
    // The change time also catches a write whose modification time was set back afterwards.
    return device == o.device && inode == o.inode && size == o.size && sameTime(modified, o.modified) &&
           sameTime(changed, o.changed);
}

namespace {

// Opens the test as the window's slot would, with its writers' lock looked at.
int openTest(const QString& name, struct stat& st)
{
    const int fd = openPlain(name, st, false);
    // No Fd owns the descriptor yet, so it is closed by hand before the throw.
    if (questions::heldWithoutSharing(fd)) {
        ::close(fd);
        throw EInOutError(IoCode::SharingViolation);
    }
    return fd;
}

// Whether the file was last written more than two seconds ago: a write in them may not have
// moved its time yet (a file system keeping whole seconds, or coarser).
bool settled(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds are compared: written at 100.9 and looked at 103.0 gives 3, settled; written
    // at 100.0 and looked at 102.9 gives 2, not yet. A time in the future is never settled, so
    // such a file is read at each show.
    return now.tv_sec - st.st_mtim.tv_sec > 2;
}

std::shared_ptr<exam::TestBytes> readAll(int fd, const struct stat& st)
{
    auto bytes = std::make_shared<exam::TestBytes>();
    // The size comes from the stat before the read, so bytes appended meanwhile are left out.
    bytes->bytes.resize(static_cast<qsizetype>(st.st_size));
    qsizetype got = 0;
    while (got < bytes->bytes.size()) {
        const ssize_t n =
            ::read(fd, bytes->bytes.data() + got, static_cast<size_t>(bytes->bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(runtime::ioCodeForErrno(errno, false));
        if (n == 0)
            break; // shortened while read: what was there
        got += n;
    }
    // If 1000 bytes were expected and 600 came, the 400 unfilled ones go before hashing.
    bytes->bytes.truncate(got);
    bytes->sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes->bytes, QCryptographicHash::Sha256).toHex());
    return bytes;
}

} // namespace

std::shared_ptr<const exam::TestBytes> TestFiles::test(const QString& name)
{
    struct stat st
    {
    };
    Fd file;
    file.fd = openTest(name, st);
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    m_lastCached = m_cached && settled(st) && name == m_name && stamp == m_stamp;
    if (m_lastCached) {
        // A good show forgets the last failure, so the same one is logged again if it returns.
        m_lastFailure.clear();
        return m_cached;
    }
    Read read;
    read.bytes = readAll(file.fd, st);
    // This stat precedes the read, so a write during it leaves a stamp that differs from the
    // file's later one.
    read.st = st;
    return keep(name, read);
}

bool TestFiles::mustRead(const QString& name)
{
    struct stat st
    {
    };
    try {
        Fd file;
        file.fd = openTest(name, st);
    } catch (const EInOutError&) {
        return false;
    }
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return !(m_cached && settled(st) && name == m_name && stamp == m_stamp);
}

TestFiles::Read TestFiles::readWhole(const QString& name)
{
    Read read;
    try {
        Fd file;
        file.fd = openTest(name, read.st);
        read.bytes = readAll(file.fd, read.st);
    } catch (const EInOutError& e) {
        // The failure travels as a number, since an exception cannot leave the reading thread;
        // keep throws it again on the caller's.
        read.code = static_cast<int>(e.code());
    }
    return read;
}

void TestFiles::noteFailedShow(const QString& name, const EInOutError& failure)
{
    const QString why = QStringLiteral("%1: I/O error %2 (%3)")
                            .arg(name)
                            .arg(static_cast<int>(failure.code()))
                            .arg(EInOutError::messageForCode(failure.code()));
    // Only the latest reason is remembered, so failures A, B, A are logged three times.
    if (why == m_lastFailure)
        return;
    m_lastFailure = why;
    qWarning("quiz-judge: a show of the test failed: %s", qPrintable(why));
}

std::shared_ptr<const exam::TestBytes> TestFiles::keep(const QString& name, const Read& read)
{
    // Checked before the bytes, which are null after a failure; the cache stays as it was.
    if (read.code != 0)
        throw EInOutError(static_cast<IoCode>(read.code));
    std::shared_ptr<const exam::TestBytes> bytes = read.bytes;
    // An attempt already running over the same bytes keeps sharing them.
    if (m_cached && m_cached->sha256 == bytes->sha256)
        bytes = m_cached;
    m_name = name;
    // Renewed even when the old bytes are kept, so a file merely touched is found cached once
    // settled.
    m_stamp = Stamp{read.st.st_dev, read.st.st_ino, read.st.st_size, read.st.st_mtim, read.st.st_ctim};
    m_cached = bytes;
    m_lastCached = false;
    m_lastFailure.clear();
    return bytes;
}

exam::ExamOptions TestFiles::options(const QString& questionsFile, const QString& settingsFile,
                                     bool seedAllowed)
{
    const QString iniFile = exam::optionsFileOf(QFileInfo(questionsFile).absoluteFilePath());
    struct stat st
    {
    };
    Fd file;
    // The descriptor must stay open until the options are read, since its /proc path lasts no
    // longer. When the file is missing it is -1, and the default options go on to the
    // installation's settings.
    file.fd = openPlain(iniFile, st, true);
    exam::ExamOptions teachers;
    if (file.fd >= 0)
        // Read through the descriptor just checked, not the name, which may be swapped meanwhile.
        teachers = exam::readTestOptionsFile(QStringLiteral("/proc/self/fd/%1").arg(file.fd), seedAllowed);
    return exam::withInstallation(std::move(teachers), settingsFile, seedAllowed);
}

} // namespace judge
