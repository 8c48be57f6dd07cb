// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new file that gets its name only when it is whole. It is made unnamed (Linux's O_TMPFILE) in
// the folder it will be named in, so a process killed while writing it leaves nothing behind.
// Where the file system cannot make unnamed files, it is made under a hidden name of its own,
// which the next NewFile for the same name removes once the process that made it is gone.
// Failures are std::system_error with the errno of the refused request.

#include <QByteArray>
#include <sys/types.h>

namespace questions {

class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // A file never published is dropped.
    ~NewFile();

    // Starts the file in the folder open as `folderFd` (which it keeps a descriptor of its own
    // to), for the file `name` there (a bare name, which the hidden names are made from); `mode`
    // as for open(2), before the umask.
    void create(int folderFd, const QByteArray& name, mode_t mode);
    int fd() const { return m_fd; }
    // Flushes the file to disk and gives it the name `name` in its folder, replacing an entry of
    // that name at once (a link there is replaced, never followed), then flushes the folder.
    void publish(const QByteArray& name);

    // Makes every later file under a hidden name, as on a file system without unnamed files.
    static void useHiddenNamesOnly(bool on);

private:
    void removeStale() const;
    QByteArray freshHiddenName() const;
    void drop();

    QByteArray m_name;
    QByteArray m_hidden; // the file's hidden name in its folder while it has one
    int m_fd = -1;
    int m_folderFd = -1;
};

} // namespace questions
