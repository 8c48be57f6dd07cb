// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/FolderEntry.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace questions {

QString kindOfEntry(mode_t mode)
{
    if (S_ISLNK(mode))
        return QCoreApplication::translate("QuestionFiles", "символическая ссылка");
    if (S_ISDIR(mode))
        return QCoreApplication::translate("QuestionFiles", "папка");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("QuestionFiles", "канал");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("QuestionFiles", "устройство");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("QuestionFiles", "сокет");
    return QCoreApplication::translate("QuestionFiles", "не обычный файл");
}

namespace {

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "tovi.rec" gives ".", "/tovi.rec" gives "/" and "/a/tovi.rec" gives "/a"; without the middle
    // case a file in the root would get an empty folder name.
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    // Without a slash lastIndexOf gives -1, so the whole path is the name. A path ending in a
    // slash gives an empty name, which resolve() refuses.
    return path.mid(path.lastIndexOf('/') + 1);
}

int openFolder(const QByteArray& folder)
{
    int fd;
    do {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool othersMayWrite(const struct stat& folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
           (folder.st_uid != ::geteuid() && folder.st_uid != 0);
}

FolderEntry::~FolderEntry()
{
    close();
}

void FolderEntry::close()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    // Marks the descriptor as gone: resolve() closes between hops and the destructor closes again,
    // and a number closed twice could by then belong to another file.
    m_folderFd = -1;
}

QByteArray FolderEntry::path() const
{
    return m_folder == "/" ? '/' + m_name : m_folder + '/' + m_name;
}

int FolderEntry::resolve(const QByteArray& path)
{
    close();
    m_linkPath.clear();
    m_linkTarget.clear();
    QByteArray p = path;
    // The bound ends a ring of links. Running out of hops gives ELOOP with linkPath() empty, which
    // tells it from a link refused in a shared folder.
    for (int hops = 0; hops < 40; ++hops) {
        m_folder = folderOf(p);
        m_name = nameOf(p);
        if (m_name.isEmpty() || m_name == "." || m_name == "..")
            return EISDIR;
        m_folderFd = openFolder(m_folder);
        if (m_folderFd < 0)
            return errno;
        struct stat folder, st;
        if (::fstat(m_folderFd, &folder) != 0)
            return errno;
        m_shared = othersMayWrite(folder);
        // A missing entry is a success: the folder stays open and the name is set, so the caller
        // can create the file there.
        if (::fstatat(m_folderFd, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n =
            ::readlinkat(m_folderFd, m_name.constData(), link.data(), static_cast<size_t>(link.size()));
        if (n < 0)
            return errno;
        // readlinkat writes no terminating zero and returns the length, so the array is cut to it.
        link.truncate(n);
        if (m_shared) {
            m_linkPath = p;
            m_linkTarget = link;
            return ELOOP;
        }
        // A relative target counts from the link's own folder: "/a/t.rec" naming "b/x.rec" goes on
        // as "/a/b/x.rec". The next hop then judges that folder afresh.
        p = link.startsWith('/') ? link : m_folder + '/' + link;
        close();
    }
    return ELOOP;
}

int FolderEntry::open(int flags, mode_t mode) const
{
    int fd;
    do {
        fd = ::openat(m_folderFd, m_name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      mode);
    } while (fd < 0 && errno == EINTR);
    // O_NONBLOCK was only to keep the open from waiting on a FIFO; it is cleared so that later
    // reads and writes behave as usual.
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// On a file with an access ACL the group bits are its mask, so the chmod widens the mask, and the
// named entries (the folder's group, the judge) get what they name again.
void shareWithGroup(int folderFd, int fd, bool underDefaultAcl)
{
    struct stat folder, file;
    // Nothing changes unless the folder is set-group-ID and group-writable and the file already
    // has the folder's group; otherwise the wider bits would go to some other group.
    if (::fstat(folderFd, &folder) != 0 || ::fstat(fd, &file) != 0 || !(folder.st_mode & S_ISGID) ||
        !(folder.st_mode & S_IWGRP) || file.st_gid != folder.st_gid ||
        (!underDefaultAcl && ::fgetxattr(folderFd, "system.posix_acl_default", nullptr, 0) >= 0))
        return;
    // The owner's read and write bits are copied three places down to the group's: 0600 becomes
    // 0660, 0644 becomes 0664, 0400 becomes 0440. Bits already set stay.
    const mode_t shared = file.st_mode | ((file.st_mode & (S_IRUSR | S_IWUSR)) >> 3);
    if ((shared & 07777) != (file.st_mode & 07777))
        ::fchmod(fd, shared & 07777);
}

} // namespace

void shareWithFolderGroup(int folderFd, int fd)
{
    shareWithGroup(folderFd, fd, false);
}

void keepSharedWithFolderGroup(int folderFd, int fd)
{
    shareWithGroup(folderFd, fd, true);
}

QByteArray lockFileName(const QByteArray& name)
{
    return '.' + name + ".lock";
}

int openLockFile(const FolderEntry& entry)
{
    const QByteArray name = lockFileName(entry.name());
    int fd;
    bool made = false;
    // Opening comes first and O_EXCL creation second, so exactly one writer makes the file and
    // knows it did. One that loses the race gets EEXIST and goes round to open the winner's file.
    for (;;) {
        fd = ::openat(entry.folderFd(), name.constData(),
                      O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            break;
        fd = ::openat(entry.folderFd(), name.constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0660);
        if (fd >= 0) {
            made = true;
            break;
        }
        if (errno != EEXIST)
            break; // else made by another writer just now: open that one
    }
    if (fd < 0)
        return -1;
    struct stat st, folder;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could itself change errno, so the caller sees this refusal.
        errno = EINVAL;
        return -1;
    }
    // Only the maker sets group and rights; a lock file found in place keeps those it has.
    if (made && ::fstat(entry.folderFd(), &folder) == 0) {
        // A folder without the set-group-ID bit gives the maker's group: the folder's is the
        // writers' one. Not a member: the file stays in the maker's group.
        if (st.st_gid != folder.st_gid && ::fchown(fd, uid_t(-1), folder.st_gid) != 0) {
        }
        // A default ACL decides the rights itself; else the umask must not take the group's.
        if (::fgetxattr(entry.folderFd(), "system.posix_acl_default", nullptr, 0) < 0)
            ::fchmod(fd, 0660);
    }
    return fd;
}

} // namespace questions
