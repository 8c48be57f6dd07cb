// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program's write, as the file's time shows it: a second after what the file has now,
// so that it differs from any time taken before, however coarse the file system's clock.

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>

inline bool timeMovedOn(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return false;
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    times[1].tv_sec += 1;
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}
