// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/ReplacingWriter.h"

#include "core/questions/FolderEntry.h"

#include "core/runtime/OsErrors.h"

#include "core/questions/FileLocks.h"
#include "core/questions/FolderEntry.h"
#include "core/questions/NewFile.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace questions {
namespace {

using Kind = ReplaceError::Kind;
constexpr qint64 kBufferSize = 64 * 1024;

QString shown(const QByteArray& path)
{
    return QFile::decodeName(path);
}

[[noreturn]] void systemFailure(const QString& what, const QString& path, int err)
{
    throw ReplaceError(Kind::System, path, QStringLiteral("%1: %2").arg(what, runtime::systemCause(err)),
                       err);
}

// An id without an account entry is shown as its number, so a message can be made for it too.
// groupName() does the same.
QString userName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    const group* gr = ::getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}

bool inGroup(gid_t gid)
{
    // Asked apart, because the system need not list the effective group among the supplementary
    // ones that getgroups() returns.
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    if (count <= 0 || ::getgroups(count, groups.data()) < 0)
        return false;
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Names of the extended attributes of `fd`, or of `path` where there is no descriptor.
std::vector<QByteArray> attributeNames(int fd, const QByteArray& path)
{
    // The first call asks only for the size and the second fetches the list; if the list grew
    // between them the second fails with ERANGE and both are made again. No attributes and a
    // failed query both give an empty list.
    for (;;) {
        const ssize_t size =
            fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray list(size, '\0');
        const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), static_cast<size_t>(size))
                                    : ::llistxattr(path.constData(), list.data(), static_cast<size_t>(size));
        if (got < 0 && errno == ERANGE)
            continue; // grew in between
        std::vector<QByteArray> names;
        // The system returns the names one after another, each ended by a zero byte, so the split
        // leaves an empty piece at the end that must be skipped.
        if (got > 0)
            for (const QByteArray& n : list.left(got).split('\0'))
                if (!n.isEmpty())
                    names.push_back(n);
        return names;
    }
}

// False when the attribute is not there or may not be read; `value` is then not to be used. Sized
// and fetched in two calls, as in attributeNames().
bool attributeValue(int fd, const QByteArray& path, const QByteArray& name, QByteArray* value)
{
    for (;;) {
        const ssize_t size = fd >= 0 ? ::fgetxattr(fd, name.constData(), nullptr, 0)
                                     : ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value->resize(size);
        const ssize_t got =
            fd >= 0
                ? ::fgetxattr(fd, name.constData(), value->data(), static_cast<size_t>(size))
                : ::lgetxattr(path.constData(), name.constData(), value->data(), static_cast<size_t>(size));
        if (got >= 0) {
            value->resize(got);
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

} // namespace

ReplaceError::ReplaceError(Kind kind, const QString& path, const QString& message, int systemError)
    : Exception(message), m_kind(kind), m_path(path), m_systemError(systemError)
{
}

void refuseSameFile(const QString& input, const QString& output)
{
    // Device and inode are compared rather than names, so two spellings, a hard link or a symbolic
    // link to one file are all caught. If either cannot be looked up, as with an output not made
    // yet, nothing is refused.
    struct stat in, out;
    if (::stat(QFile::encodeName(input).constData(), &in) != 0 ||
        ::stat(QFile::encodeName(output).constData(), &out) != 0)
        return;
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        throw ReplaceError(
            Kind::SameFile, output,
            QCoreApplication::translate("QuestionFiles",
                                        "%1 и %2 — один и тот же файл: запись уничтожила бы то, что читается")
                .arg(input, output));
}

// By default the system ends the process with SIGXFSZ when a write passes the file size limit.
// Ignored, the write fails with EFBIG instead and becomes an ordinary ReplaceError. The setting is
// for the whole process, so a handler already installed is left in place.
void ignoreFileSizeSignal()
{
    struct sigaction current;
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

struct ReplacingWriter::State
{
    FolderEntry entry; // the file that is replaced, in its folder
    bool locking = true;
    int lockFd = -1; // the writers' lock file, holding the lock
    int oldFd = -1;  // the old file; holding the writers' lock where there is no lock file
    NewFile file;
    QByteArray buffer;

    ~State() { release(); }
    // Runs at the start of each locking attempt, after a commit and on destruction. The
    // descriptors go back to -1 so that a later call does not close a number the system has since
    // given to another file.
    void release()
    {
        if (oldFd >= 0)
            ::close(oldFd);
        if (lockFd >= 0)
            ::close(lockFd);
        oldFd = lockFd = -1;
    }
};

namespace {

// Call it only for a real conflict: LockConflict::None would fall into the default and be told as
// a file held by another program.
[[noreturn]] void conflictFailure(LockConflict conflict, const QString& target)
{
    switch (conflict) {
    case LockConflict::Editor:
        throw ReplaceError(
            Kind::OpenInEditor, target,
            QCoreApplication::translate("QuestionFiles",
                                        "файл вопросов %1 открыт в редакторе вопросов; закройте редактор "
                                        "и повторите. Файл не изменён.")
                .arg(target));
    case LockConflict::Replacing:
        throw ReplaceError(
            Kind::BeingReplaced, target,
            QCoreApplication::translate("QuestionFiles",
                                        "файл %1 сейчас заменяет другая команда; дождитесь её конца и "
                                        "повторите. Файл не изменён.")
                .arg(target));
    default:
        throw ReplaceError(
            Kind::HeldByAnother, target,
            QCoreApplication::translate("QuestionFiles",
                                        "файл %1 занят другой программой, которая не даёт его менять. "
                                        "Файл не изменён.")
                .arg(target));
    }
}

// Takes the writers' lock (on the lock file where there is one) and opens the old file, if there
// is one (`old`); fails when a writer has it. Returns false when the name changed in between and
// must be looked at again.
bool lockWriters(ReplacingWriter::State& s, const struct stat* old, const QString& target);

// Gives the new file the old one's owner, group, mode and extended attributes, or fails.
void keepAccess(int newFd, int oldFd, const QByteArray& resolved, const struct stat& old,
                const QString& target)
{
    const auto notKept = [&](const QString& what, int err) {
        return ReplaceError(Kind::AccessNotKept, target,
                            QCoreApplication::translate(
                                "QuestionFiles",
                                "%1 не заменён: новому файлу нельзя дать %2: %3. Его заменит владелец "
                                "файла или участник группы, которой файл разрешает запись.")
                                .arg(target, what, runtime::systemCause(err)),
                            err);
    };
    // The new file belongs to whoever made it, and its group may come from the folder, so both are
    // read back before they are compared with the old file's.
    struct stat now;
    if (::fstat(newFd, &now) != 0)
        systemFailure(QCoreApplication::translate("QuestionFiles", "не записать %1").arg(target), target,
                      errno);
    // A member of a group that may write the file (a teacher, the class's test) may replace it as
    // its own: who may use it stays as it was, since the group and the mode are kept.
    const bool asGroupWriter = now.st_uid != old.st_uid && ::geteuid() != 0 && (old.st_mode & S_IWGRP) &&
                               (old.st_mode & S_IWUSR) && inGroup(old.st_gid);
    // An id of -1 tells fchown to leave that one alone. Say user 1001 replaces a 0664 file of user
    // 1000 whose group he is in: asGroupWriter holds, the owner stays 1001 and only the group is
    // set. With mode 0644 it does not hold, the old owner is asked for, and a refusal by the
    // system ends the replacing.
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(newFd, now.st_uid == old.st_uid || asGroupWriter ? uid_t(-1) : old.st_uid,
                     now.st_gid == old.st_gid ? gid_t(-1) : old.st_gid) != 0)
            throw notKept(QCoreApplication::translate("QuestionFiles", "владельца и группу прежнего (%1:%2)")
                              .arg(userName(old.st_uid), groupName(old.st_gid)),
                          errno);
    }
    // After fchown, which may clear the set-user and set-group bits. The mask keeps the permission
    // and special bits and drops the file type; the message shows them as four octal digits, such
    // as 0644.
    if (::fchmod(newFd, old.st_mode & 07777) != 0)
        throw notKept(QCoreApplication::translate("QuestionFiles", "права прежнего (%1)")
                          .arg(old.st_mode & 07777, 4, 8, QLatin1Char('0')),
                      errno);

    // `oldFd` is -1 when the old file could not be opened; its attributes are then asked for by
    // path.
    const std::vector<QByteArray> names = attributeNames(oldFd, resolved);
    // Extra attributes go first, since a default ACL taken from the folder could let in accounts
    // the old file kept out. One in the "security." namespace that cannot be removed is let stand,
    // as the system sets those itself.
    for (const QByteArray& name : attributeNames(newFd, {})) {
        // What the new file got from its folder (a default ACL) but the old one had not.
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::fremovexattr(newFd, name.constData()) != 0 && !name.startsWith("security."))
            throw notKept(
                QCoreApplication::translate("QuestionFiles", "атрибуты прежнего (у нового лишний %1)")
                    .arg(QString::fromLatin1(name)),
                errno);
    }
    for (const QByteArray& name : names) {
        QByteArray value, present;
        if (!attributeValue(oldFd, resolved, name, &value))
            continue; // gone meanwhile, or not ours to read
        // Equal values are not written again: setting a label can be refused even where it would
        // change nothing, and that would fail the whole replacing.
        if (attributeValue(newFd, {}, name, &present) && present == value)
            continue; // a security label the system gave it already
        if (::fsetxattr(newFd, name.constData(), value.constData(), static_cast<size_t>(value.size()), 0) !=
            0)
            throw notKept(QCoreApplication::translate("QuestionFiles", "атрибут прежнего %1")
                              .arg(QString::fromLatin1(name)),
                          errno);
    }
}

} // namespace

namespace {

bool lockWriters(ReplacingWriter::State& s, const struct stat* old, const QString& target)
{
    // An earlier attempt may have left its descriptors, and they belong to a file the name may no
    // longer name.
    s.release();
    s.lockFd = s.locking ? openLockFile(s.entry) : -1;
    // These two errors mean that something other than a regular file stands in the lock file's
    // place. Any other failure to open it is no refusal: the lock is then taken on the old file
    // itself, further down.
    if (s.locking && s.lockFd < 0 && (errno == ELOOP || errno == EINVAL))
        throw ReplaceError(Kind::NotRegularFile, target,
                           QCoreApplication::translate(
                               "QuestionFiles", "%1 — не обычный файл: файл блокировки писателей не открыть, "
                                                "%2 не заменён. Удалите его.")
                               .arg(shown(s.entry.folder() + '/' + lockFileName(s.entry.name())), target));
    if (s.lockFd >= 0) {
        const LockConflict conflict = lockWritersFile(s.lockFd, true);
        if (conflict != LockConflict::None)
            conflictFailure(conflict, target);
    }
    // With no old file there is nothing further to open, lock or compare.
    if (!old)
        return true;
    // Opened for writing because a write lock needs such a descriptor. Where that is refused, one
    // for reading still serves to ask who holds the file and to copy its attributes.
    int fd = s.entry.open(O_RDWR);
    const bool writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = s.entry.open(O_RDONLY);
    // False sends the constructor round again. True with `oldFd` still -1 lets it go on with a
    // file that cannot be opened at all.
    if (fd < 0)
        // Replaced or made a link meanwhile: look again. Unreadable: nothing to lock or to ask.
        return errno != ENOENT && errno != ELOOP;
    s.oldFd = fd;
    struct stat opened;
    // The name may have passed to another file since the caller's look at it; a lock on this one,
    // or its attributes, would then be the wrong file's.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != old->st_dev || opened.st_ino != old->st_ino ||
        !S_ISREG(opened.st_mode))
        return false;
    // The order matters: a program that refuses sharing holds the questions file itself, so this
    // is asked even when the lock file is already ours. Only without a lock file are the file's
    // own bytes locked, and through a descriptor for reading a writer can only be looked for, not
    // kept out.
    const LockConflict conflict = !s.locking               ? LockConflict::None
                                  : heldWithoutSharing(fd) ? LockConflict::NotShared
                                  : s.lockFd >= 0          ? LockConflict::None
                                  : writable               ? lockForWriting(fd, true)
                                                           : writerOf(fd);
    if (conflict != LockConflict::None)
        conflictFailure(conflict, target);
    // The lock is on the file the name named at the open: it must name it still.
    struct stat now;
    return ::fstatat(s.entry.folderFd(), s.entry.name().constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == old->st_dev && now.st_ino == old->st_ino;
}

} // namespace

// Leaves an empty new file with the old one's access in the same folder and, with
// Locking::Writers, the writers' lock held; the target itself is not touched before commit(). If a
// step throws, the finished m_state is still destroyed, which closes the descriptors and so gives
// up the locks.
ReplacingWriter::ReplacingWriter(const QString& target, Locking locking)
    : m_target(target), m_state(std::make_unique<State>())
{
    ignoreFileSizeSignal();
    State& s = *m_state;
    s.locking = locking == Locking::Writers;
    struct stat old
    {
    };
    bool exists = false;
    // Each round resolves the name afresh, since a link or the file may have changed under it.
    // Five rounds are made, 0 to 4; a sixth ends in the failure, so a file replaced over and over
    // cannot hold the caller forever.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 5)
            throw ReplaceError(
                Kind::BeingReplaced, target,
                QCoreApplication::translate("QuestionFiles",
                                            "файл %1 всё время меняется другой программой. Файл не изменён.")
                    .arg(target));
        if (const int err = s.entry.resolve(QFile::encodeName(target))) {
            // ELOOP with a link path is the refusal to follow a link in a folder others may write.
            // Without one it is reported like any other system error.
            if (err == ELOOP && !s.entry.linkPath().isEmpty())
                throw ReplaceError(
                    Kind::LinkInSharedFolder, target,
                    QCoreApplication::translate(
                        "QuestionFiles",
                        "%1 — символическая ссылка (на %2) в папке, куда могут писать и другие; "
                        "по такой ссылке ничего не заменяется, ведь её мог подложить любой из "
                        "них. Поставьте на её место сам файл. Файл не изменён.")
                        .arg(shown(s.entry.linkPath()), shown(s.entry.linkTarget())));
            systemFailure(QCoreApplication::translate("QuestionFiles", "не открыть %1").arg(target), target,
                          err);
        }
        // Looked up from the folder's descriptor and without following a link, so that the entry
        // seen is the one that will be replaced, even if the folder is renamed meanwhile.
        exists = ::fstatat(s.entry.folderFd(), s.entry.name().constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT)
            systemFailure(QCoreApplication::translate("QuestionFiles", "не открыть %1").arg(target), target,
                          errno);
        if (exists && S_ISLNK(old.st_mode))
            continue; // made a link meanwhile
        if (exists && !S_ISREG(old.st_mode))
            throw ReplaceError(Kind::NotRegularFile, target,
                               QCoreApplication::translate(
                                   "QuestionFiles", "%1 — не обычный файл (%2): его не заменить файлом")
                                   .arg(target, kindOfEntry(old.st_mode)));
        if (lockWriters(s, exists ? &old : nullptr, target))
            break;
    }
    try {
        // In place of an old file the new one opens to its owner alone until keepAccess() has set
        // the final rights. A file with no forerunner starts from the usual 0666, less the umask.
        s.file.create(s.entry.folderFd(), s.entry.name(), exists ? 0600 : 0666);
    } catch (const std::system_error& e) {
        systemFailure(QCoreApplication::translate("QuestionFiles", "не создать новый файл в папке %1")
                          .arg(shown(s.entry.folder())),
                      target, e.code().value());
    }
    // Settled before any contents are written, so a replacement that may not keep the access is
    // refused at once and not after the work.
    if (exists) {
        keepAccess(s.file.fd(), s.oldFd, s.entry.path(), old, target);
        keepSharedWithFolderGroup(s.entry.folderFd(), s.file.fd());
    } else
        shareWithFolderGroup(s.entry.folderFd(), s.file.fd());
    s.buffer.reserve(kBufferSize);
}

// Defined here because the unique_ptr needs the whole State to delete it. Without a commit()
// nothing has been published, and the target keeps its old contents.
ReplacingWriter::~ReplacingWriter() = default;

QString ReplacingWriter::resolvedTarget() const
{
    return shown(m_state->entry.path());
}

// The writer owns this descriptor, so callers must not close it. It is -1 when there was no old
// file or it could not be opened, and again after commit().
int ReplacingWriter::oldFile() const
{
    return m_state->oldFd;
}

namespace {

void writeAll(int fd, const char* data, qint64 size, const QString& target)
{
    if (const int err = runtime::writeAll(fd, data, size))
        systemFailure(QCoreApplication::translate("QuestionFiles", "не записать %1").arg(target), target,
                      err);
}

} // namespace

void ReplacingWriter::write(const char* data, qint64 size)
{
    State& s = *m_state;
    // The buffer goes out first whenever the new data would not fit, which keeps the bytes in
    // order. With 60,000 bytes waiting, 10,000 more pass 65,536: the 60,000 are written and the
    // 10,000 buffered.
    if (s.buffer.size() + size > kBufferSize) {
        writeAll(s.file.fd(), s.buffer.constData(), s.buffer.size(), m_target);
        s.buffer.resize(0);
    }
    // A piece of 65,536 bytes or more skips the buffer, which is empty by now: any bytes waiting
    // in it would have passed the limit above and been written.
    if (size >= kBufferSize)
        writeAll(s.file.fd(), data, size, m_target);
    else
        s.buffer.append(data, size);
}

// Writes to the new file only; readers of the target see nothing of it before commit().
void ReplacingWriter::flush()
{
    State& s = *m_state;
    writeAll(s.file.fd(), s.buffer.constData(), s.buffer.size(), m_target);
    s.buffer.resize(0);
}

void ReplacingWriter::commit()
{
    State& s = *m_state;
    // The buffered rest must be in the file before it takes the target's name. The locks are let
    // go only after that, so the next writer finds the new file; if publishing fails they stay
    // until the writer is destroyed.
    flush();
    try {
        s.file.publish(s.entry.name());
    } catch (const std::system_error& e) {
        systemFailure(QCoreApplication::translate("QuestionFiles", "не записать %1").arg(m_target), m_target,
                      e.code().value());
    }
    s.release();
}

// Keeps other writers out without replacing anything, by the same steps as lockWriters(): the lock
// file if it can be opened, else the questions file itself. The lock lasts as long as this object.
WritersLock::WritersLock(const QString& path)
{
    FolderEntry entry;
    if (const int err = entry.resolve(QFile::encodeName(path)))
        systemFailure(QCoreApplication::translate("QuestionFiles", "не открыть %1").arg(path), path, err);
    m_fd = openLockFile(entry);
    if (m_fd < 0 && (errno == ELOOP || errno == EINVAL))
        throw ReplaceError(Kind::NotRegularFile, path,
                           QCoreApplication::translate(
                               "QuestionFiles", "%1 — не обычный файл: файл блокировки писателей не открыть. "
                                                "Удалите его.")
                               .arg(shown(entry.folder() + '/' + lockFileName(entry.name()))));
    LockConflict conflict = LockConflict::None;
    if (m_fd >= 0) {
        conflict = lockWritersFile(m_fd, true);
    } else {
        // No lock file: the writers' bytes of the file itself, as the writer takes them.
        m_fd = entry.open(O_RDWR);
        const bool writable = m_fd >= 0;
        if (m_fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            m_fd = entry.open(O_RDONLY);
        if (m_fd < 0)
            return; // no file: nothing another writer could hold
        // As in lockWriters(), a descriptor opened only for reading can find another writer but
        // takes no lock of its own.
        conflict = heldWithoutSharing(m_fd) ? LockConflict::NotShared
                   : writable               ? lockForWriting(m_fd, true)
                                            : writerOf(m_fd);
    }
    if (conflict != LockConflict::None) {
        ::close(m_fd);
        // Closed by hand above, because a constructor that throws never gets its destructor run.
        m_fd = -1;
        conflictFailure(conflict, path);
    }
}

WritersLock::~WritersLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace questions
