// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/Backups.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Backups, NewestFirstAndNoMoreThanTheLimit)
{
    TempFolder folder;
    const QString file = QStringLiteral("tovi.rec");
    // Each version has its own length and letter, so a copy's content tells which version it is.
    const auto version = [](int k) { return QByteArray(100 * k, char('a' + k)); };
    // Two rounds beyond the limit, so that versions 1 and 2 have to be dropped.
    for (int k = 1; k <= questions::kBackupLimit + 2; ++k) {
        folder.write(file, version(k));
        ::chmod(QFile::encodeName(file).constData(), 0640);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::lseek(fd, 7, SEEK_SET);
        questions::keepBackup(file, fd);
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7) << "the file's position is not moved";
        ::close(fd);
    }
    const std::vector<questions::Backup> backups = questions::backupsOf(file);
    ASSERT_EQ(backups.size(), std::size_t(questions::kBackupLimit));
    for (const questions::Backup& b : backups) {
        // Number 1 is the newest copy and holds version kBackupLimit + 2; the highest number,
        // kBackupLimit, holds version 3.
        EXPECT_EQ(folder.read(b.path), version(questions::kBackupLimit + 3 - b.number)) << b.number;
        struct stat st;
        ::stat(QFile::encodeName(b.path).constData(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "as readable as the test, no more";
    }
    EXPECT_EQ(backups.front().number, 1);
    // Hidden entries are listed too, so a leftover temporary file would raise the count above the
    // test file and its copies.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              1 + questions::kBackupLimit)
        << "the oldest dropped, nothing else left";
}
