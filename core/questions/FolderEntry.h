// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A name in a folder, reached the way a writer may safely reach it. A symbolic link is followed
// only out of a folder that no one but this account (or root) may write: in a folder others may
// write (a class folder teachers share, /tmp), whoever can write there could point the link at
// any file this account may write, /etc/passwd for root. There the link itself is refused. The
// folder is held open, so the writer creates, renames and opens by name relative to it and a
// folder swapped under the path afterwards changes nothing.

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace questions {

// What a folder entry is, in words, for a refusal: "символическая ссылка", "канал", "устройство"...
QString kindOfEntry(mode_t mode);

// Whether someone other than this account and root may add, remove or replace names in the
// folder: write for group or others (an ACL's mask shows in the group bits), or an owner that is
// neither.
bool othersMayWrite(const struct stat& folder);

class FolderEntry
{
public:
    FolderEntry() = default;
    FolderEntry(const FolderEntry&) = delete;
    FolderEntry& operator=(const FolderEntry&) = delete;
    ~FolderEntry();

    // Finds the entry `path` names, following links as above. Returns 0, or the errno of the
    // failure: ELOOP with linkPath()/linkTarget() set for a link in a folder others may write.
    // The entry itself need not exist.
    int resolve(const QByteArray& path);

    int folderFd() const { return m_folderFd; }
    const QByteArray& folder() const { return m_folder; }
    const QByteArray& name() const { return m_name; }
    QByteArray path() const;
    bool shared() const { return m_shared; }
    // The refused link and what it names.
    const QByteArray& linkPath() const { return m_linkPath; }
    const QByteArray& linkTarget() const { return m_linkTarget; }

    // Opens the entry with `flags` (O_CREAT allowed, with `mode`), never through a link, and
    // without blocking on a FIFO. Returns the descriptor, or -1 with errno; a link put there
    // meanwhile gives ELOOP.
    int open(int flags, mode_t mode = 0666) const;

private:
    void close();

    int m_folderFd = -1;
    QByteArray m_folder;
    QByteArray m_name;
    bool m_shared = false;
    QByteArray m_linkPath;
    QByteArray m_linkTarget;
};

// Gives a file just made in the folder its group's write where the folder is a group's shared one
// (set-group-ID, the group may write) without a default ACL, which would decide itself: the
// maker's umask (022) must not lock the other members of the group out of it. Others' rights
// stay as the umask left them.
void shareWithFolderGroup(int folderFd, int fd);

// The same for a file that replaces one in such a folder (a default ACL or not: the new file has
// the old one's rights, not the folder's): a test copied in by hand is often only the group's to
// read, and keeping that mode would shut the other teachers out of their class's test for good.
void keepSharedWithFolderGroup(int folderFd, int fd);

// The name of the writers' lock file of `name`: ".NAME.lock" beside it.
QByteArray lockFileName(const QByteArray& name);

// Opens (making it when missing) the writers' lock file of the entry, for writing. It is made
// for the folder's group (rw for owner and group, nothing for others, unless the folder's default
// ACL says otherwise), so that every writer can open it and no reader can. Returns the descriptor,
// or -1 with errno (ELOOP or EINVAL for something that is not a regular file there).
int openLockFile(const FolderEntry& entry);

} // namespace questions
