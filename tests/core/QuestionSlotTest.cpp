// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionSlot.h"
#include "core/runtime/Failures.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Exercises QuestionSlot against real files: attach a name, open or create, read or write record
// by record, close. Failures arrive as EInOutError, and the tests pin their numeric codes and some
// of the messages. The name is relative, so the slot looks in the current folder while the tests
// inspect the same file through TempFolder. Whatever would disturb the test process itself, such
// as giving up rights or limiting file size, happens in a child that reports through its exit
// code; locks held by another program also come from a child.
const QString kName = QStringLiteral("tovi.rec");

// The last byte of a record is the right answer's number, so it is set apart from the fill;
// different fills make a record taken from the wrong place show up at once.
QByteArray recordOf(char fill, std::uint8_t right)
{
    QByteArray b(kRecordSize, fill);
    b[kRecordSize - 1] = char(right);
    return b;
}

QByteArray bytesOf(const TQuestionRec& rec)
{
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

TQuestionRec recFrom(const QByteArray& bytes)
{
    TQuestionRec rec;
    std::memcpy(&rec, bytes.constData(), sizeof rec);
    return rec;
}

// Runs `op` and returns the code of the EInOutError it throws, or -1 if it did not throw one.
template <typename Op> int failureCode(Op&& op, QString* message = nullptr)
{
    // Only EInOutError is turned into a code. Any other exception passes through and fails the
    // calling test.
    try {
        op();
    } catch (const EInOutError& e) {
        if (message)
            *message = e.message();
        return static_cast<int>(e.code());
    }
    return -1;
}

class SlotTest : public ::testing::Test
{
protected:
    // Declared before the slot, so the slot is destroyed first and the folder outlives any file it
    // still has open.
    TempFolder folder;
    QuestionSlot slot;

    void openExisting()
    {
        slot.AttachName(kName);
        slot.OpenExisting(kRecordSize);
    }
};

} // namespace

TEST_F(SlotTest, MissingFileIsNotFoundAndLeavesTheSlotClosed)
{
    slot.AttachName(kName);
    QString message;
    EXPECT_EQ(failureCode([&] { slot.OpenExisting(); }, &message), 2);
    EXPECT_EQ(message, QStringLiteral("File not found"));
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(slot.attachedName(), kName);
    EXPECT_FALSE(QFile::exists(folder.file(kName))) << "opening never creates the file";

    TQuestionRec buf = zeroRecord();
    // On a slot that never opened, reading, asking for the end and closing give 103, but writing
    // gives 5, the same code as writing to a slot opened for reading.
    EXPECT_EQ(failureCode([&] { slot.AtEnd(); }, &message), 103);
    EXPECT_EQ(message, QStringLiteral("I/O error 103"));
    EXPECT_EQ(failureCode([&] { slot.ReadNext(buf); }), 103);
    EXPECT_EQ(failureCode([&] { slot.CloseSlot(); }), 103);
    EXPECT_EQ(failureCode([&] { slot.WriteNext(buf); }, &message), 5);
    EXPECT_EQ(message, QStringLiteral("File access denied"));
}

TEST_F(SlotTest, MissingWorkingFolderIsAnInvalidFilename)
{
    // The process stands in a folder that has been removed, so the relative name leads nowhere.
    // That must be told apart from a missing file in an existing folder, which is code 2.
    const QString gone = folder.file(QStringLiteral("gone"));
    QDir().mkdir(gone);
    QDir::setCurrent(gone);
    QDir().rmdir(gone);
    slot.AttachName(kName);
    EXPECT_EQ(failureCode([&] { slot.OpenExisting(); }), 3);
    EXPECT_EQ(failureCode([&] { slot.CreateEmpty(); }), 3);
}

TEST_F(SlotTest, EmptyFileIsAtEndAtOnce)
{
    folder.write(kName, {});
    openExisting();
    EXPECT_TRUE(slot.AtEnd());
}

TEST_F(SlotTest, ThreeRecordsReadInFileOrder)
{
    folder.write(kName, recordOf('a', 1) + recordOf('b', 2) + recordOf('c', 3));
    openExisting();
    for (char fill : {'a', 'b', 'c'}) {
        ASSERT_FALSE(slot.AtEnd());
        TQuestionRec buf;
        slot.ReadNext(buf);
        EXPECT_EQ(bytesOf(buf), recordOf(fill, std::uint8_t(fill - 'a' + 1)));
    }
    EXPECT_TRUE(slot.AtEnd());
    slot.CloseSlot();
    EXPECT_FALSE(slot.isOpen());
    EXPECT_EQ(failureCode([&] { slot.CloseSlot(); }), 103);
}

TEST_F(SlotTest, ShortReadKeepsTheTrailingBytesAtTheStartOfTheBuffer)
{
    // One whole record and then 100 bytes, too few for a second. AtEnd looks at the remaining
    // bytes, not at whole records, so a loop of AtEnd and ReadNext runs into the error instead of
    // dropping the piece silently.
    folder.write(kName, recordOf('a', 7) + QByteArray(100, 't'));
    openExisting();
    TQuestionRec buf;
    EXPECT_FALSE(slot.AtEnd());
    slot.ReadNext(buf);
    EXPECT_FALSE(slot.AtEnd()) << "a trailing piece is not the end";
    QString message;
    EXPECT_EQ(failureCode([&] { slot.ReadNext(buf); }, &message), 100);
    EXPECT_EQ(message, QStringLiteral("Read beyond end of file"));
    // The same buffer is used for both reads on purpose. The failed one overwrites the first 100
    // bytes and leaves the rest of record one in place, so RightAnswer is still 7.
    EXPECT_EQ(bytesOf(buf), QByteArray(100, 't') + recordOf('a', 7).mid(100));
    EXPECT_EQ(buf.RightAnswer, 7);
    EXPECT_TRUE(slot.isOpen());
    // The failed read consumed the piece: the slot stays open and now stands at the end.
    EXPECT_TRUE(slot.AtEnd());
}

TEST_F(SlotTest, CreateEmptyEmptiesAnExistingFileAndWritesInOrder)
{
    // The old content is longer than one record and not a whole number of them, so any leftover
    // would show in the size.
    folder.write(kName, recordOf('z', 9) + QByteArray(13, 'z'));
    slot.AttachName(kName);
    slot.CreateEmpty(kRecordSize);
    EXPECT_EQ(QFileInfo(folder.file(kName)).size(), 0);
    EXPECT_TRUE(slot.AtEnd());
    const QByteArray expected = recordOf('1', 1) + recordOf('2', 2) + recordOf('3', 3);
    for (int i = 0; i < 3; ++i) {
        slot.WriteNext(recFrom(expected.mid(i * kRecordSize, kRecordSize)));
        // Written through at once: no buffering between the slot and the file.
        EXPECT_EQ(QFileInfo(folder.file(kName)).size(), (i + 1) * kRecordSize);
    }
    EXPECT_EQ(folder.read(kName), expected);
    slot.CloseSlot();
    EXPECT_EQ(folder.read(kName), expected) << "closing adds nothing";
}

TEST_F(SlotTest, CreateEmptyMakesAMissingFile)
{
    slot.AttachName(kName);
    slot.CreateEmpty();
    EXPECT_TRUE(QFile::exists(folder.file(kName)));
    EXPECT_TRUE(slot.AtEnd());
}

TEST_F(SlotTest, AFileThatMayOnlyBeReadOpensForReadingButNotForTheCreate)
{
    const QByteArray content = recordOf('r', 1) + recordOf('s', 2);
    folder.write(kName, content);
    // The unprivileged account in the child must be able to enter the folder; otherwise the open
    // would fail for the wrong reason.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // Neither mode lets other accounts write: 0444 denies it to everyone, 0644 allows the owner
    // only.
    for (mode_t mode : {0444, 0644}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(kName)).constData(), mode), 0);
        // Rights are dropped in a child because the test process still needs its own for the next
        // mode. Each return value from 90 to 93 marks the step that went wrong.
        const int code = runInChild([&] {
            if (!dropToNobody())
                return 90;
            QuestionSlot s;
            s.AttachName(kName);
            s.OpenExisting();
            TQuestionRec buf;
            s.ReadNext(buf);
            if (bytesOf(buf) != recordOf('r', 1))
                return 91;
            QString message;
            if (failureCode([&] { s.WriteNext(buf); }, &message) != 5 ||
                message != QStringLiteral("File access denied"))
                return 92; // opened for reading only
            s.CloseSlot();
            // A failed create must leave the slot closed, and the content check after the child
            // ends shows that nothing was emptied before the refusal.
            if (failureCode([&] { s.CreateEmpty(); }) != 5 || s.isOpen())
                return 93;
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(folder.read(kName), content) << "a refused create leaves the file as it was";
    }
}

TEST_F(SlotTest, FileHeldWithoutSharingRefusesBothOpensWithCode32)
{
    // A program that does not share the file holds a write lock over all of it (lockf).
    const QByteArray content = recordOf('h', 1);
    folder.write(kName, content);
    // Has to be another process: locks of this kind belong to a process and never conflict within
    // it. The descriptor is deliberately left open, since closing it would give up the lock.
    WaitingChild other([&] {
        const int fd = ::open(QFile::encodeName(folder.file(kName)).constData(), O_RDWR);
        return fd >= 0 && ::lockf(fd, F_TLOCK, 0) == 0;
    });
    ASSERT_TRUE(other.ready());
    slot.AttachName(kName);
    QString message;
    EXPECT_EQ(failureCode([&] { slot.OpenExisting(); }, &message), 32);
    EXPECT_EQ(message, QStringLiteral("I/O error 32"));
    // The create has to notice the lock before it empties anything, which the next line confirms.
    EXPECT_EQ(failureCode([&] { slot.CreateEmpty(); }), 32);
    EXPECT_EQ(folder.read(kName), content);
    other.end();
    // The same slot, still attached, can be opened after two refusals once the lock is gone.
    slot.OpenExisting();
    EXPECT_TRUE(slot.isOpen());
}

TEST_F(SlotTest, ASecondWriterIsRefusedWithCode32AndReadersNever)
{
    // All three slots live in one process, where traditional fcntl locks never conflict, so the
    // refusal of the second writer cannot rest on those alone.
    QuestionSlot editor, second, reader;
    for (QuestionSlot* s : {&editor, &second, &reader})
        s->AttachName(kName);
    editor.CreateEmpty();
    editor.WriteNext(recFrom(recordOf('1', 1)));
    QString message;
    EXPECT_EQ(failureCode([&] { second.CreateEmpty(); }, &message), 32);
    EXPECT_EQ(message, QStringLiteral("I/O error 32"));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(folder.read(kName), recordOf('1', 1)) << "the refused writer did not empty the file";

    reader.OpenExisting();
    TQuestionRec buf;
    reader.ReadNext(buf);
    EXPECT_EQ(bytesOf(buf), recordOf('1', 1));
    // The reader has already reached the end when this record is appended, and its next read must
    // still find it; a remembered file size or end mark would break that.
    editor.WriteNext(recFrom(recordOf('2', 2)));
    reader.ReadNext(buf);
    EXPECT_EQ(bytesOf(buf), recordOf('2', 2)) << "the reader sees each record as it is written";
    reader.CloseSlot();
    editor.CloseSlot();

    second.CreateEmpty();
    EXPECT_TRUE(second.isOpen()) << "the lock went with the first writer's close";
}

TEST_F(SlotTest, AnAccountThatMayOnlyReadCannotShutAnyoneOut)
{
    const QByteArray content = recordOf('a', 1);
    folder.write(kName, content);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file(kName)).constData(), 0644), 0);
    // A pupil's process takes every lock it can get on the file and keeps them.
    WaitingChild pupil([&] {
        if (!dropToNobody())
            return false;
        const QByteArray path = QFile::encodeName(folder.file(kName));
        // Two separate opens, because the lock taken through b belongs to that open file and not
        // to the process.
        const int a = ::open(path.constData(), O_RDONLY), b = ::open(path.constData(), O_RDONLY);
        // All zero means start 0 and length 0, which covers the file to its end however far it
        // grows. The F_OFD_SETLK call also requires the process id field to be 0.
        struct flock whole
        {
        };
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::open(path.constData(), O_RDWR) >= 0 || ::fcntl(a, F_SETLK, &whole) == 0)
            return false; // a write lock is out of its reach
        whole.l_type = F_RDLCK;
        // An exclusive flock needs no right to write, so a reader can hold one. Opening and
        // creating must therefore not depend on it, nor be stopped by a read lock. The descriptors
        // stay open, which keeps the locks for as long as the child waits.
        return ::flock(a, LOCK_EX) == 0 && ::fcntl(a, F_SETLK, &whole) == 0 &&
               ::fcntl(b, F_OFD_SETLK, &whole) == 0;
    });
    ASSERT_TRUE(pupil.ready());

    openExisting();
    EXPECT_FALSE(slot.AtEnd());
    slot.CloseSlot();
    QuestionSlot editor;
    editor.AttachName(kName);
    // Unlike the write lock in the test with code 32, none of the locks held here may keep the
    // editor from emptying the file.
    EXPECT_NO_THROW(editor.CreateEmpty());
    editor.WriteNext(recFrom(recordOf('b', 2)));
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), recordOf('b', 2));
}

TEST_F(SlotTest, TwoSlotsOnOneFileKeepTheirOwnPositions)
{
    folder.write(kName, recordOf('a', 1) + recordOf('b', 2));
    openExisting();
    TQuestionRec buf;
    // Leaves this slot one record into the file, the position the rest of the test relies on.
    slot.ReadNext(buf);

    QuestionSlot writer;
    writer.AttachName(kName);
    // Empties the file under the open reader, which neither blocks the create nor loses its place.
    writer.CreateEmpty();
    writer.WriteNext(recFrom(recordOf('v', 3)));
    writer.WriteNext(recFrom(recordOf('w', 4)));
    writer.CloseSlot();

    // Reads the second record, "w", and not "v": the position is still one record in, although the
    // content there is new.
    slot.ReadNext(buf);
    EXPECT_EQ(bytesOf(buf), recordOf('w', 4)) << "the other slot's writes and close left this one's position";
    EXPECT_TRUE(slot.AtEnd());
    slot.CloseSlot();
}

TEST_F(SlotTest, ShortWriteIsDiskFullAndTheFileStaysOnTheRecordGrid)
{
    const int code = runInChild([] {
        // Going over the size limit raises this signal, which by default ends the process;
        // ignored, it lets the write return an error or a short count instead.
        std::signal(SIGXFSZ, SIG_IGN);
        QuestionSlot s;
        s.AttachName(kName);
        s.CreateEmpty();
        s.WriteNext(recFrom(recordOf('1', 1)));
        s.WriteNext(recFrom(recordOf('2', 2)));
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit tight = limit;
        // Room for two records and 100 bytes more, so the third write is cut short rather than
        // refused. Only the soft limit is lowered, so it can be raised again afterwards.
        tight.rlim_cur = 2 * kRecordSize + 100;
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0)
            return 90;
        QString message;
        if (failureCode([&] { s.WriteNext(recFrom(recordOf('3', 3))); }, &message) != 101 ||
            message != QStringLiteral("Disk full"))
            return 91;
        // AtEnd is true only if the 100 bytes are gone and the slot stands after record two.
        // Otherwise record four would start in the middle of a record and every later read would
        // be shifted.
        if (!s.isOpen() || !s.AtEnd())
            return 92;
        setrlimit(RLIMIT_FSIZE, &limit);
        s.WriteNext(recFrom(recordOf('4', 4)));
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(folder.read(kName), recordOf('1', 1) + recordOf('2', 2) + recordOf('4', 4));
}

TEST_F(SlotTest, RefusedWriteCarriesTheSystemsCode)
{
    const int code = runInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        QuestionSlot s;
        s.AttachName(kName);
        // Created before the limit is set, so the write is the only step that can fail.
        s.CreateEmpty();
        rlimit tight{};
        getrlimit(RLIMIT_FSIZE, &tight);
        tight.rlim_cur = 0; // every write is refused with EFBIG
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0)
            return 90;
        QString message;
        // Nothing at all is written here, so the code comes from the refusal itself and not from
        // the 101 kept for a short write. The slot must remain open, as it does after a full disk.
        if (failureCode([&] { s.WriteNext(zeroRecord()); }, &message) != 223 ||
            message != QStringLiteral("I/O error 223"))
            return 91;
        return s.isOpen() ? 0 : 92;
    });
    EXPECT_EQ(code, 0);
}
