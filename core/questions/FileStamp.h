// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What identifies the contents of a file without reading it again: a replaced or rewritten file
// differs in one of these. Taken when a test is read, compared before it is saved.

#include <QString>

namespace questions {

struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path`; one that does not exist when there is none.
FileStamp stampOf(const QString& path);
// The stamp of the file open as `fd`; one that does not exist when it cannot be told.
FileStamp stampOfOpenFile(int fd);

} // namespace questions
