// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies the editor keeps of a test before it empties it: "tovi.rec.1" the newest, then
// "tovi.rec.2" and so on, beside the file, at most kBackupLimit of them.

#include <QDateTime>
#include <QString>
#include <vector>

namespace questions {

constexpr int kBackupLimit = 9;

// The name of copy `number` (1 the newest) of `file`.
QString backupName(const QString& file, int number);

// The largest copy there can be: a test of as many questions as the quiz takes.
qint64 backupSizeLimit();

struct Backup
{
    int number = 0;
    QString path;
    qint64 size = 0;
    QDateTime modified;
    // Empty for a copy; else why what has the copy's name is none (a link, a FIFO, a size no
    // copy can have...). Such a one is never opened for reading.
    QString notACopy;
};

// What has the names of the copies of `file`, newest first.
std::vector<Backup> backupsOf(const QString& file);

// Opens copy `number` of `file` for reading, never through a link, only when it is a regular
// file of a whole number of records no larger than the limit. Returns the descriptor, or -1 with
// `why` telling what is there instead (or errno's cause when nothing is).
int openBackup(const QString& file, int number, QString* why);

// Keeps the contents of `file`, open as `fd` (for reading, under the writers' lock), as its copy
// number 1; the older copies move one number up and one past the limit is dropped. The copy is
// written and flushed to disk under no name and named only when whole, so a crash at any moment
// leaves the file and every copy complete. Fails with EInOutError, the file untouched; the
// descriptor's position is not moved.
void keepBackup(const QString& file, int fd);

} // namespace questions
