// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/FileStamp.h"

#include <QFile>
#include <sys/stat.h>

namespace questions {
namespace {

qint64 nanoseconds(const timespec& t)
{
    // Seconds are widened to 64 bits before the multiplication, so the product is not formed in a
    // narrower type: 2 s and 5 ns give 2000000005.
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileStamp stampOfStat(const struct stat& st)
{
    return {true,
            static_cast<quint64>(st.st_dev),
            static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

} // namespace

FileStamp stampOf(const QString& path)
{
    struct stat st
    {
    };
    // Follows a symbolic link, so the stamp is the target's. Whatever makes stat fail, a missing
    // file or a refused folder alike, gives the default stamp, and two such stamps compare equal.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOfStat(st);
}

FileStamp stampOfOpenFile(int fd)
{
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return stampOfStat(st);
}

} // namespace questions
