// SPDX-License-Identifier: GPL-3.0-or-later
// The test as the judge reads it: kept while the file stays as it was, read again at any change,
// even one that keeps the file's size and time.
#include "core/judge/TestFiles.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using judge::TestFiles;

namespace {

// Sets the file's times `ago` seconds back, as an older write would have left them.
void age(const QString& file, int ago)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec then{now.tv_sec - ago, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

} // namespace

TEST(JudgeTestFiles, AnUnchangedTestIsKeptAndAnyChangeIsReadAgain)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("tovi.rec"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3, 1));
    age(file, 60);
    TestFiles files;
    const auto first = files.test(file);
    EXPECT_FALSE(files.lastWasCached());
    EXPECT_FALSE(files.mustRead(file));
    EXPECT_EQ(files.test(file), first);
    EXPECT_TRUE(files.lastWasCached()) << "a show of an unchanged test reads nothing";

    // Rewritten in place with the same size, its time set back as a coarse clock would keep it:
    // the change time still moves.
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3, 2));
    age(file, 60);
    EXPECT_TRUE(files.mustRead(file));
    const auto second = files.test(file);
    EXPECT_FALSE(files.lastWasCached());
    EXPECT_NE(second->sha256, first->sha256);
    EXPECT_EQ(second->bytes, numberedQuestions(3, 2));

    // Within two seconds of a write the times may not have moved yet: read at every show.
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3, 3));
    files.test(file);
    files.test(file);
    EXPECT_FALSE(files.lastWasCached());
    EXPECT_EQ(files.test(file)->bytes, numberedQuestions(3, 3));

    // Read off the loop, kept after: the same bytes are shared.
    age(file, 60);
    const TestFiles::Read read = TestFiles::readWhole(file);
    EXPECT_EQ(read.code, 0);
    const auto kept = files.keep(file, read);
    EXPECT_EQ(files.test(file), kept);
    EXPECT_TRUE(files.lastWasCached());
    EXPECT_EQ(TestFiles::readWhole(folder.file(QStringLiteral("none"))).code, 2);
}
