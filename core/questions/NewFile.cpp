// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/NewFile.h"

#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace questions {
namespace {

// Builds a file out of sight and gives it its final name in one rename. The order is create(),
// writes through fd(), then publish(); until the rename, drop() can undo the work by closing the
// descriptors and unlinking a hidden name. An empty m_hidden means the file has no name yet, and
// publish() and drop() both go by that. This process-wide switch makes create() skip the unnamed
// way.
bool hiddenNamesOnly = false;

[[noreturn]] void fail(int err, const char* what)
{
    throw std::system_error(err, std::generic_category(), what);
}

const QByteArray kSuffix = QByteArrayLiteral(".new");

// ".tovi.rec." then the maker's process id, "-", a random part and ".new".
QByteArray hiddenPrefix(const QByteArray& name)
{
    return '.' + name + '.';
}

} // namespace

void NewFile::useHiddenNamesOnly(bool on)
{
    hiddenNamesOnly = on;
}

NewFile::~NewFile()
{
    drop();
}

// Also run by create(), so one object can make several files in turn. The unlink needs m_folderFd,
// so the folder is closed after it.
void NewFile::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_hidden.isEmpty())
        ::unlinkat(m_folderFd, m_hidden.constData(), 0);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_fd = m_folderFd = -1;
    m_hidden.clear();
}

QByteArray NewFile::freshHiddenName() const
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random(8, '0');
    // The size less the closing zero is 36, so the index runs from 0 to 35.
    for (char& c : random)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return hiddenPrefix(m_name) + QByteArray::number(::getpid()) + '-' + random + kSuffix;
}

void NewFile::removeStale() const
{
    // A fresh descriptor, because closedir() closes the one it was given, and m_folderFd is still
    // needed.
    const int listFd = ::openat(m_folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), ::closedir);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const QByteArray prefix = hiddenPrefix(m_name);
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray n(entry->d_name);
        if (!n.startsWith(prefix) || !n.endsWith(kSuffix))
            continue;
        const QByteArray rest = n.mid(prefix.size());
        bool ok = false;
        // For "tovi.rec", the entry ".tovi.rec.812-k3x9q0ab.new" leaves "812-k3x9q0ab.new" and
        // gives 812. Without a "-" no number parses and the entry is kept.
        const pid_t pid = static_cast<pid_t>(rest.left(rest.indexOf('-')).toLong(&ok));
        // Signal 0 sends nothing and just asks whether the process exists. EPERM means it runs
        // under another account, so ESRCH alone shows that the maker is gone.
        if (!ok || pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // its maker may still be at work
        struct stat st;
        if (::fstatat(m_folderFd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(m_folderFd, n.constData(), 0);
    }
}

void NewFile::create(int folderFd, const QByteArray& name, mode_t mode)
{
    drop();
    m_name = name;
    m_folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0)
        fail(errno, "open folder");
    removeStale();
    if (!hiddenNamesOnly) {
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return;
        // Only a file system without unnamed files is worth the second way.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail(errno, "create");
    }
    // O_EXCL refuses a name already taken, and another random one is tried; the twelfth clash in a
    // row (attempt 11) is reported.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        const QByteArray hidden = freshHiddenName();
        m_fd = ::openat(m_folderFd, hidden.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
        if (m_fd >= 0)
            m_hidden = hidden;
        else if (errno != EEXIST || attempt > 10)
            fail(errno, "create");
    }
}

void NewFile::publish(const QByteArray& name)
{
    // The contents go to disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(m_fd) != 0)
        fail(errno, "flush");
    // linkat() cannot replace an existing entry, so the file first gets a hidden name and the
    // rename then takes the final one over.
    while (m_hidden.isEmpty()) {
        // Naming an unnamed file takes linkat; through /proc it needs no privilege.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        const QByteArray hidden = freshHiddenName();
        if (::linkat(AT_FDCWD, self.constData(), m_folderFd, hidden.constData(), AT_SYMLINK_FOLLOW) == 0)
            m_hidden = hidden;
        else if (errno != EEXIST)
            fail(errno, "name");
    }
    if (::renameat(m_folderFd, m_hidden.constData(), m_folderFd, name.constData()) != 0)
        fail(errno, "rename");
    // The hidden name is gone with the rename; drop() must not unlink it later.
    m_hidden.clear();
    // The new name is on disk only when the folder is.
    if (::fsync(m_folderFd) != 0 && errno != EINVAL)
        fail(errno, "flush folder");
    ::close(m_fd);
    m_fd = -1;
}

} // namespace questions
