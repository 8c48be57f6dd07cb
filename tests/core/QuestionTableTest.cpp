// SPDX-License-Identifier: GPL-3.0-or-later
// The test as the teacher's workspace holds it: records kept byte for byte, rows edited, and a
// save that keeps the old test, keeps who may use the file and never overwrites a newer one.

#include "core/questions/QuestionTable.h"
#include "core/questions/Backups.h"
#include "core/questions/TestAccess.h"
#include "core/questions/TestSaving.h"
#include "support/ChildProcess.h"
#include "support/FileTimes.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace questions;

// Tests of a question table from reading a file to saving it again. A table read from disk comes
// with a FileStamp, and saveTable takes that stamp back, so a save is refused once the file on
// disk has moved on from it. The save returns a new stamp, which stands for the file as just
// written. The file tests work in a temporary folder and compare whole files as bytes, while the
// last test checks the warnings on records built in memory. The process needs root, since it gives
// files away to other owners and drops to another account.
QString firstLine(const TQuestionRec& r)
{
    return storedText(r.QuestionLine1);
}

TEST(QuestionTable, KeepsEveryRecordByteForByteAndEditsRows)
{
    // Filler after a text's length and a length beyond 70 are not the editor's, but a save must
    // give them back as they were.
    TQuestionRec odd = question({QStringLiteral("Странная")}, {QStringLiteral("a")}, 1);
    // Answer1 holds the one-letter text "a", so byte 40 lies well past its length and shows up in
    // the raw bytes alone.
    odd.Answer1.chars[40] = 'x';
    // The answer number 9 is outside 1 to 5 as well; reading must not reject or correct it.
    TQuestionRec long71 = question({QStringLiteral("Длина 200")}, {QStringLiteral("a")}, 9);
    long71.QuestionLine2.length = 200;
    const QByteArray file = numberedQuestions(3) + bytesOf(odd) + bytesOf(long71);
    TempFolder folder;
    // Four bytes that make no whole record follow the five records. They are reported through
    // trailing and are not part of table.bytes().
    folder.write(QStringLiteral("tovi.rec"), file + "tail");
    qint64 trailing = 0;
    QuestionTable table = QuestionTable::read(folder.file(QStringLiteral("tovi.rec")), nullptr, &trailing);
    EXPECT_EQ(trailing, 4);
    ASSERT_EQ(table.count(), 5);
    EXPECT_EQ(table.bytes(), file);

    // The arguments are first row, number of rows, and the new place counted among the rows left.
    // Taking rows 0 and 1 out of 1, 2, 3, odd, long71 leaves 3, odd, long71; putting them back at
    // 1 gives 3, 1, 2, odd, long71.
    table.move(0, 2, 1); // rows 1 and 2 after row 3
    EXPECT_EQ(firstLine(table.record(0)), QStringLiteral("Вопрос 3"));
    EXPECT_EQ(firstLine(table.record(1)), QStringLiteral("Вопрос 1"));
    // The last two rows go to the front, giving odd, long71, 3, 1, 2, so that take(0, 2) removes
    // just the two unusual records.
    table.move(3, 2, 0);
    EXPECT_EQ(firstLine(table.record(0)), QStringLiteral("Странная"));
    const std::vector<TQuestionRec> taken = table.take(0, 2);
    EXPECT_EQ(bytesOf(taken[0]), bytesOf(odd));
    EXPECT_EQ(bytesOf(taken[1]), bytesOf(long71));
    table.set(0, question({QStringLiteral("Новый")}, {QStringLiteral("да"), QStringLiteral("нет")}, 2));
    // Three rows are left after take, so 3 is the end of the table and inserting there appends.
    // The result is the new question, 1, 2, odd, long71.
    table.insert(3, taken);
    ASSERT_EQ(table.count(), 5);
    EXPECT_EQ(firstLine(table.record(0)), QStringLiteral("Новый"));
    EXPECT_EQ(bytesOf(table.record(4)), bytesOf(long71));
}

TEST(QuestionTable, SaveKeepsTheOldTestAndWhoMayUseTheFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("tovi.rec"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    // A made-up owner and group, and a mode of its own: the save must keep all three.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    FileStamp stamp;
    QuestionTable table = QuestionTable::read(path, &stamp);
    // Dropping the first of two rows makes the saved file differ from the old one in size and
    // content, so the file and its copy cannot be confused below.
    table.take(0, 1);
    const FileStamp saved = saveTable(path, table, stamp);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2).mid(kRecordSize));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), numberedQuestions(2)) << "the old test is kept";
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The returned stamp has to match the file now on disk, or a second save from the same table
    // would be refused as somebody else's change.
    EXPECT_EQ(saved, stampOf(path));

    // The class folder's ACLs (a named user who may read, a group who may write) stay on the saved test.
    const auto acl = [&path] {
        // The entries are compared as getfacl prints them. With --numeric the made-up ids 4444 and
        // 4545 appear as numbers.
        QProcess get;
        get.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), path});
        get.waitForFinished();
        return QString::fromUtf8(get.readAllStandardOutput());
    };
    ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                {QStringLiteral("-m"), QStringLiteral("u:4444:r,g:4545:rw"), path}),
              0);
    const QString before = acl();
    ASSERT_TRUE(before.contains(QStringLiteral("user:4444:r--"))) << before.toStdString();
    // setfacl has changed the file since the last save, so the stamp is taken again and the save
    // starts from what is on disk.
    const FileStamp withAcl = stampOf(path);
    saveTable(path, table, withAcl);
    EXPECT_EQ(acl(), before);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A save from a stamp the file no longer has is refused.
    EXPECT_THROW(saveTable(path, table, saved), ChangedOnDisk);
    // This stamp comes from the first read and is two saves old, where the one above is one save
    // old.
    EXPECT_THROW(saveTable(path, table, stamp), ChangedOnDisk);
}

// Three ways a file can change behind an open table, then a file that appears where none was. In
// each, saveTable must throw ChangedOnDisk before it touches the test or makes a copy.
TEST(QuestionTable, AChangeOnDiskAfterOpeningIsFoundAndNothingIsOverwritten)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("tovi.rec"));
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"rewritten in place, same size",
         [&] {
             folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2, 3));
             // Two records replace two records, so the size gives nothing away and the file's time
             // has to differ. ASSERT_TRUE leaves only this lambda, which is why it returns void.
             ASSERT_TRUE(timeMovedOn(path));
         }},
        {"replaced by another file",
         [&] {
             folder.write(QStringLiteral("other"), numberedQuestions(5));
             // rename puts a different file under the same name, which is how an editor that
             // writes a new file and swaps it in would look.
             ASSERT_EQ(::rename(QFile::encodeName(folder.file(QStringLiteral("other"))).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         }},
        {"removed", [&] { QFile::remove(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy left by an earlier round would make the check for no backups speak about the
        // wrong save.
        QFile::remove(folder.file(QStringLiteral("tovi.rec.1")));
        folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
        FileStamp stamp;
        const QuestionTable table = QuestionTable::read(path, &stamp);
        c.change();
        // Read after the change, since it is the other writer's content that must survive the
        // refused save.
        const QByteArray before = folder.read(QStringLiteral("tovi.rec"));
        EXPECT_THROW(saveTable(path, table, stamp), ChangedOnDisk);
        EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), before);
        EXPECT_TRUE(backupsOf(path).empty());
    }
    // A new test, saved where none was, is refused once someone else made one.
    QFile::remove(path);
    // A missing file has a stamp too, with exists false. Saving with it means that no file is
    // expected there.
    const FileStamp none = stampOf(path);
    EXPECT_FALSE(none.exists);
    saveTable(
        path,
        QuestionTable(std::vector<TQuestionRec>{question({QStringLiteral("Q")}, {QStringLiteral("a")}, 1)}),
        none);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), kRecordSize);
    // The save above has made the file, so the same stamp no longer holds, even though it was this
    // test that made it.
    EXPECT_THROW(saveTable(path, QuestionTable(), none), ChangedOnDisk);
}

TEST(QuestionTable, AnAccountThatMayNotWriteTheTestGetsAViewAndCannotSave)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("tovi.rec"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // The test's own account may write; the lower levels below come from the modes and the dropped
    // account together.
    EXPECT_EQ(accessTo(path).level, TestAccess::Write);
    const struct
    {
        mode_t folderMode;
        mode_t mode;
        TestAccess::Level level;
        const char* why; // a part of what the account is told
    } cases[] = {{0755, 0644, TestAccess::ReadOnly, "Только просмотр"},
                 {0755, 0600, TestAccess::None, "нельзя прочесть"},
                 // A folder it may not enter, as a pupil meets the class's: the test is there.
                 {0700, 0644, TestAccess::None, "нет доступа к папке"}};
    // The parent keeps its rights and sets the modes; only the child gives them up. The child's
    // verdict comes back as its exit code: 1 when the account could not be dropped, 2 for a wrong
    // level or message, 3 when a save went through.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.folderMode << " " << c.mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), c.folderMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        const int code = runInChild([&] {
            if (!dropToNobody())
                return 1;
            const TestAccess a = accessTo(path);
            if (a.level != c.level || !a.why.contains(QString::fromUtf8(c.why)))
                return 2;
            if (c.level == TestAccess::ReadOnly) {
                FileStamp stamp;
                const QuestionTable table = QuestionTable::read(path, &stamp);
                // A view can still be read into a table, so the refusal has to come from saveTable
                // itself. Any Exception will do here.
                try {
                    saveTable(path, table, stamp);
                    return 3;
                } catch (const Exception&) {
                }
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2));
    }
}

// The expected lists are compared whole, so an extra warning fails as much as a missing one.
// Answers 1 and 3 of the last case match although case and outer spaces differ.
TEST(QuestionTable, WarningsNameWhatAPupilWouldMeet)
{
    const struct
    {
        TQuestionRec record;
        QStringList warnings;
    } cases[] = {
        {question({QStringLiteral("Q")}, {QStringLiteral("a"), QStringLiteral("b")}, 2), {}},
        {question({QStringLiteral("Q")}, {QStringLiteral("a")}, 0),
         {QStringLiteral("нет правильного ответа (0 — не от 1 до 5)")}},
        {question({QStringLiteral("Q")}, {QStringLiteral("a"), QString()}, 2),
         {QStringLiteral("правильный ответ 2 пуст")}},
        {question({QStringLiteral("Q")},
                  {QStringLiteral("Москва"), QStringLiteral("b"), QStringLiteral(" москва ")}, 2),
         {QStringLiteral("ответы 1 и 3 одинаковы")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(questionWarnings(c.record), c.warnings);

    const QuestionTable table(std::vector<TQuestionRec>{
        question({QStringLiteral("Столица"), QStringLiteral("России?")}, {}, 1),
        question({QStringLiteral("Другой")}, {}, 1),
        question({QStringLiteral("столица  России?")}, {}, 1),
        question({}, {}, 1),
        question({}, {}, 1),
    });
    // Each entry is the row of an earlier question with the same text, or -1. Row 2 repeats row 0
    // although the text is split over two lines there and differs in case and spacing here. The
    // two empty questions do not count as repeats of each other.
    EXPECT_EQ(duplicateQuestions(table), (std::vector<int>{-1, -1, 0, -1, -1}));
}

} // namespace
