// SPDX-License-Identifier: GPL-3.0-or-later
// The test's exam options file as the workspace writes it: whole, in one order, what it does not
// know kept; the class folder's group may go on writing it; the old file kept as a copy; refused
// to an account that may not write the test and while another writer holds the test.

#include "core/exam/ExamOptionsFile.h"
#include "core/questions/ReplacingWriter.h"
#include "support/ClassFolder.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

exam::ExamOptions options(bool questions, bool answers, int draw, int minutes)
{
    exam::ExamOptions o;
    o.shuffleQuestions = questions;
    o.shuffleAnswers = answers;
    o.draw = draw;
    o.timeMinutes = minutes;
    return o;
}

struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

} // namespace

TEST(ExamOptionsFile, WrittenWholeInOneOrderWithWhatItDoesNotKnowKept)
{
    struct Case
    {
        const char* old;
        exam::ExamOptions set;
        const char* expected;
    };
    const Case cases[] = {
        {"", options(false, true, 3, 20), "[exam]\nshuffle=answers\ndraw=3\ntime=20\n"},
        {"; 7 Б\n[exam]\ntime=5\nseed=42\nshuffle=both\n\n[notes]\nby=Иванова\n", options(false, false, 0, 0),
         "; 7 Б\n\n[exam]\nshuffle=off\ndraw=0\ntime=0\nseed=42\n\n[notes]\nby=Иванова\n"},
        // A second group "exam" is the first one's, as the reader takes it; CRLF lines end plainly.
        {"[notes]\na=1\r\n[exam]\ndraw=9\r\n[exam]\nextra = x\n", options(true, true, 2, 0),
         "[notes]\na=1\n\n[exam]\nshuffle=both\ndraw=2\ntime=0\nextra = x\n"},
        {"[notes]\na=1\n", options(true, false, 0, 45),
         "[exam]\nshuffle=questions\ndraw=0\ntime=45\n\n[notes]\na=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        const QByteArray text = exam::optionsFileText(c.old, c.set);
        EXPECT_EQ(text, QByteArray(c.expected));
        EXPECT_EQ(exam::optionsFileText(text, c.set), text) << "written again, the same bytes";
        TempFolder folder;
        folder.write(QStringLiteral("tovi.rec.exam.ini"), text);
        const exam::ExamOptions back = exam::readTestOptions(folder.file(QStringLiteral("tovi.rec")), true);
        EXPECT_TRUE(exam::sameOptions(back, c.set));
        EXPECT_TRUE(back.warnings.isEmpty()) << back.warnings.join(u'\n').toStdString();
    }
}

TEST(ExamOptionsFile, TheClassFoldersGroupKeepsItAndTheOldOneIsKeptAsACopy)
{
    ClassFolder folder;
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    const QString test = folder.file(QStringLiteral("tovi.rec"));
    const QString ini = folder.file(QStringLiteral("tovi.rec.exam.ini"));
    // A teacher makes it, with the usual umask: every other teacher may still write it.
    const int code = runInChild([&] {
        ::umask(022);
        if (!dropToTeacher())
            return 1;
        exam::writeTestOptions(test, options(false, true, 0, 0));
        return 0;
    });
    ASSERT_EQ(code, 0);
    struct stat st = statOf(ini);
    EXPECT_EQ(st.st_gid, kTeachers);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    const QByteArray first = folder.read(QStringLiteral("tovi.rec.exam.ini"));
    EXPECT_EQ(first, QByteArray("[exam]\nshuffle=answers\ndraw=0\ntime=0\n"));

    // Replaced, it keeps whose it was and who may use it.
    ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    exam::writeTestOptions(test, options(false, false, 4, 10));
    st = statOf(ini);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")),
              QByteArray("[exam]\nshuffle=off\ndraw=4\ntime=10\n"));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini.1")), first);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2)) << "the test is not touched";
}

TEST(ExamOptionsFile, RefusedToWhoMayNotWriteTheTestAndWhileAnotherWriterHasIt)
{
    ClassFolder folder;
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    const QByteArray old = "[exam]\nshuffle=off\n";
    folder.write(QStringLiteral("tovi.rec.exam.ini"), old);
    const QString test = folder.file(QStringLiteral("tovi.rec"));

    const int code = runInChild([&] {
        if (!dropToNobody())
            return 1;
        try {
            exam::writeTestOptions(test, options(true, true, 1, 1));
        } catch (const Exception&) {
            return 0;
        }
        return 2;
    });
    EXPECT_EQ(code, 0);

    {
        // A command replacing the test holds its writers' lock meanwhile.
        questions::ReplacingWriter replacing(test);
        try {
            exam::writeTestOptions(test, options(true, true, 1, 1));
            ADD_FAILURE() << "written under another writer's lock";
        } catch (const questions::ReplaceError& e) {
            EXPECT_EQ(e.kind(), questions::ReplaceError::Kind::BeingReplaced) << e.what();
        }
    }
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")), old);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec.exam.ini.1"))));
}
