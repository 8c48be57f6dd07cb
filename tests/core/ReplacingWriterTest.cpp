// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/ReplacingWriter.h"
#include "core/questions/NewFile.h"
#include "core/questions/QuestionSlot.h"
#include "support/ChildProcess.h"
#include "support/ClassFolder.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using questions::ReplaceError;
using questions::ReplacingWriter;
using Kind = ReplaceError::Kind;

namespace {

// Replaces real files through ReplacingWriter and checks what the folder holds before, during and
// after. A writer may be refused as soon as it is constructed; what it writes shows under the
// target's name only after commit. Where the account or the process limits matter, the work runs
// in a child that returns 0 or a code from 90 up telling which step failed, and the parent then
// inspects the files. The tests give files to other accounts, so they have to run as root. Several
// also use QuestionSlot, the editor's side, which shares the guard against two writers at once.
const QString kName = QStringLiteral("tovi.rec");
// The writers' lock file, which stays once a writer has made it.
const QString kLock = QStringLiteral(".tovi.rec.lock");

// With follow set to false the result describes a link itself and not the file it leads to.
struct stat statOf(const QString& path, bool follow = true)
{
    struct stat st
    {
    };
    const QByteArray p = QFile::encodeName(path);
    follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st);
    return st;
}

// Lock files and leftovers have names starting with a dot, so hidden entries must be listed, and
// the System filter adds such things as fifos. The list comes sorted by name, which the
// comparisons rely on.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Gives an empty array when the attribute is absent or cannot be read, so a caller must make sure
// that the value it compares with is not empty.
QByteArray attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(),
                                 static_cast<size_t>(value.size()));
    return n < 0 ? QByteArray() : value.left(n);
}

// One complete replacement. Errors pass through to the caller, from the constructor as well as
// from write and commit.
void replace(const QString& target, const QByteArray& content)
{
    ReplacingWriter w(target);
    w.write(content);
    w.commit();
}

// Turns a thrown ReplaceError into a value that can be compared; nullopt means the operation went
// through. Other kinds of exception are not caught and would fail the test.
template <typename Op> std::optional<Kind> refusal(Op&& op, QString* message = nullptr)
{
    try {
        op();
    } catch (const ReplaceError& e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(ReplacingWriter, KeepsOwnerGroupModeAndAttributes)
{
    TempFolder folder;
    const QString target = folder.file(kName);
    folder.write(kName, "old");
    const QByteArray path = QFile::encodeName(target);
    ASSERT_EQ(::chown(path.constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    ASSERT_EQ(::setxattr(path.constData(), "user.note", "keep", 4, 0), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                {QStringLiteral("-m"), QStringLiteral("u:daemon:r"), target}),
              0);
    // Taken after the last change to the old file, so it holds exactly what the replacement must
    // carry over.
    const struct stat before = statOf(target);
    const QByteArray acl = attribute(target, "system.posix_acl_access");
    // Without this, two missing lists would compare as equal further down.
    ASSERT_FALSE(acl.isEmpty());

    replace(target, "new");
    EXPECT_EQ(folder.read(kName), QByteArray("new"));
    const struct stat after = statOf(target);
    // Both files existed at the same time, so a different inode number proves the old one was not
    // overwritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file, put in place whole";
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(attribute(target, "user.note"), QByteArray("keep"));
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl);
    // Only the lock file has been added; no working file remains.
    EXPECT_EQ(entries(folder.path()), (QStringList{kLock, kName}));
}

TEST(ReplacingWriter, ThroughALinkTheFileItNamesIsReplaced)
{
    TempFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("real"));
    folder.write(QStringLiteral("real/tovi.rec"), "old");
    // The link's text is relative and counts from the folder the link is in.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/tovi.rec"), folder.file(kName)));
    replace(folder.file(kName), "new");
    EXPECT_TRUE(S_ISLNK(statOf(folder.file(kName), false).st_mode)) << "the link stays a link";
    EXPECT_EQ(folder.read(QStringLiteral("real/tovi.rec")), QByteArray("new"));
    // The lock file lies beside the real file and not beside the link, so writers who come by
    // different links meet at the same lock.
    EXPECT_EQ(entries(folder.file(QStringLiteral("real"))), (QStringList{kLock, kName}));

    // A link to a file not there yet makes that file.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/later.rec"), folder.file(QStringLiteral("later.rec"))));
    replace(folder.file(QStringLiteral("later.rec")), "made");
    EXPECT_EQ(folder.read(QStringLiteral("real/later.rec")), QByteArray("made"));
}

TEST(ReplacingWriter, AnOrdinaryUserCannotKeepAnotherOwnerAndSaysSo)
{
    TempFolder folder;
    // Folder and file are open to everyone, so the refusal can only come from the owner that
    // cannot be kept, not from a lack of write permission.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    folder.write(kName, "root's");
    folder.write(QStringLiteral("own.rec"), "nobody's");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file(kName)).constData(), 0666), 0);
    ASSERT_EQ(
        ::chown(QFile::encodeName(folder.file(QStringLiteral("own.rec"))).constData(), kNobody, kNobody), 0);
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 90;
        QString message;
        // An ordinary account cannot give a file to root, so the new file would belong to nobody;
        // the writer must refuse and not change the owner silently.
        if (refusal([&] { replace(folder.file(kName), "new"); }, &message) != Kind::AccessNotKept)
            return 91;
        if (!message.contains(QStringLiteral("root:root")) || !message.contains(QStringLiteral("не заменён")))
            return 92;
        replace(folder.file(QStringLiteral("own.rec")), "renewed"); // its own file it may replace
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(kName), QByteArray("root's"));
    EXPECT_EQ(statOf(folder.file(kName)).st_uid, 0u);
    EXPECT_EQ(folder.read(QStringLiteral("own.rec")), QByteArray("renewed"));
    // The lock file of tovi.rec is there although its only replacement was refused, so it is made
    // before the refusal.
    EXPECT_EQ(entries(folder.path()),
              (QStringList{QStringLiteral(".own.rec.lock"), kLock, QStringLiteral("own.rec"), kName}));
}

TEST(ReplacingWriter, ATeacherReplacesTheClassTestWithoutRoot)
{
    // The administrator's test, root's, which the teachers' group may write.
    ClassFolder folder;
    folder.write(kName, "root's");
    const int code = runInChild([&] {
        if (!dropToTeacher())
            return 90;
        replace(folder.file(kName), "the teacher's");
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(kName), QByteArray("the teacher's"));
    const struct stat st = statOf(folder.file(kName));
    // The owner does change here, unlike in the test before: the group and the mode stay, so the
    // same accounts keep their access and the writer accepts it.
    EXPECT_EQ(st.st_uid, kTeacher);
    EXPECT_EQ(st.st_gid, kTeachers);
    // The mask drops the file type and keeps the permission bits with the setuid, setgid and
    // sticky ones.
    EXPECT_EQ(st.st_mode & 07777, 0664u) << "as readable and writable as before, by the same accounts";
}

TEST(ReplacingWriter, RefusesWhatIsNotARegularFile)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("fifo"))).constData(), 0644), 0);
    QDir(folder.path()).mkdir(QStringLiteral("folder"));
    QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("null")));
    // The device is tried both directly and through a link, as the check must look at what the
    // link leads to.
    for (const QString& target :
         {QStringLiteral("/dev/null"), folder.file(QStringLiteral("null")),
          folder.file(QStringLiteral("fifo")), folder.file(QStringLiteral("folder"))}) {
        SCOPED_TRACE(target.toStdString());
        const mode_t before = statOf(target).st_mode;
        QString message;
        EXPECT_EQ(refusal([&] { replace(target, "x"); }, &message), Kind::NotRegularFile);
        EXPECT_TRUE(message.contains(QStringLiteral("не обычный файл"))) << message.toStdString();
        // The whole mode is compared, type included, so a device or fifo turned into a regular
        // file would show.
        EXPECT_EQ(statOf(target).st_mode, before);
    }
    EXPECT_TRUE(S_ISCHR(statOf(QStringLiteral("/dev/null")).st_mode));
    // The fifo, the folder and the link, and no lock file: the kind of target is checked before
    // one is made.
    EXPECT_EQ(entries(folder.path()).size(), 3);
}

TEST(ReplacingWriter, RefusesAnOutputThatIsTheInput)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("d.txt"), "d");
    // A hard link is a second name for the same file with nothing in its path to show it, so
    // comparing paths, even resolved ones, would miss it.
    ASSERT_EQ(::link(QFile::encodeName(folder.file(QStringLiteral("a.txt"))).constData(),
                     QFile::encodeName(folder.file(QStringLiteral("b.txt"))).constData()),
              0);
    QFile::link(QStringLiteral("a.txt"), folder.file(QStringLiteral("c.txt")));
    const QString a = QStringLiteral("a.txt");
    for (const char* same : {"a.txt", "./a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(refusal([&] { questions::refuseSameFile(a, QString::fromLatin1(same)); }), Kind::SameFile)
            << same;
    // A file that does not exist cannot be the input, so it is let through without an error.
    for (const char* other : {"d.txt", "missing.txt"})
        EXPECT_EQ(refusal([&] { questions::refuseSameFile(a, QString::fromLatin1(other)); }), std::nullopt)
            << other;
}

TEST(ReplacingWriter, NeitherTheEditorNorAReplaceOverwritesTheOther)
{
    TempFolder folder;
    const QString target = folder.file(kName);
    // Blocks of 640 bytes, the size one record takes in the file, each filled with its own sign so
    // that the result shows who wrote what.
    const QByteArray r1(640, '1'), r2(640, '2'), r3(640, '3'), i1(640, 'i');
    QuestionSlot editor, reader;
    editor.AttachName(target);
    reader.AttachName(target);

    // The editor first: the replace is refused at once and every record the editor writes stays.
    editor.CreateEmpty();
    editor.WriteNext(*reinterpret_cast<const TQuestionRec*>(r1.constData()));
    QString message;
    // The constructor alone is refused, before anything is written.
    EXPECT_EQ(refusal([&] { ReplacingWriter w(target); }, &message), Kind::OpenInEditor);
    EXPECT_TRUE(message.contains(QStringLiteral("открыт в редакторе"))) << message.toStdString();
    // The editor goes on after the refused attempt, and both its records must be in the file.
    editor.WriteNext(*reinterpret_cast<const TQuestionRec*>(r2.constData()));
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), r1 + r2);

    // A replace first: the editor's create is refused without emptying, a second replace too.
    {
        ReplacingWriter w(target);
        // Opened before the commit, so this reader holds the old file of two records.
        reader.OpenExisting(); // readers are never kept out
        w.write(i1);
        try {
            editor.CreateEmpty();
            ADD_FAILURE() << "the editor's create went through";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.code(), runtime::IoCode::SharingViolation);
        }
        EXPECT_FALSE(editor.isOpen());
        EXPECT_EQ(refusal([&] { ReplacingWriter second(target); }), Kind::BeingReplaced);
        // The new content has been written but not committed, and the name still leads to the old
        // records.
        EXPECT_EQ(folder.read(kName), r1 + r2);
        w.commit();
    }
    EXPECT_EQ(folder.read(kName), i1);
    // The file under the name now has 640 bytes, while the reader still sees 1280: the old file
    // lives on for as long as it is open.
    EXPECT_EQ(reader.size(), 2 * 640) << "the reader goes on with the file it opened";
    reader.CloseSlot();
    // The writer went out of scope above and gave up its lock, so the editor may create again.
    editor.CreateEmpty();
    editor.WriteNext(*reinterpret_cast<const TQuestionRec*>(r3.constData()));
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), r3);
}

TEST(ReplacingWriter, AKilledWriterLeavesNothingBehind)
{
    for (bool hiddenNames : {false, true}) {
        SCOPED_TRACE(hiddenNames ? "under a hidden name" : "unnamed");
        TempFolder folder;
        const QString target = folder.file(kName);
        folder.write(kName, "old");
        // The child stays alive with its writer open until end(), so it dies between write and
        // commit.
        WaitingChild writer([&] {
            // Set inside the child, so the writer used later in the test process is not affected.
            questions::NewFile::useHiddenNamesOnly(hiddenNames);
            auto* w = new ReplacingWriter(target); // killed while it writes: never deleted
            w->write(QByteArray(4 << 20, 'x'));
            return true;
        });
        ASSERT_TRUE(writer.ready());
        writer.end();
        EXPECT_EQ(folder.read(kName), QByteArray("old"));
        if (hiddenNames) {
            // The lock file, the old test and the unfinished file, which has a name and so
            // outlives its process.
            EXPECT_EQ(entries(folder.path()).size(), 3) << "the killed writer's file, under its hidden name";
            // The next writer removes the leftover as well, which the list at the end confirms.
            replace(target, "next");
            EXPECT_EQ(folder.read(kName), QByteArray("next"));
        }
        // In the unnamed case nothing needs clearing: a file without a name disappears with the
        // last process that has it open.
        EXPECT_EQ(entries(folder.path()), (QStringList{kLock, kName}));
    }
}

TEST(ReplacingWriter, AFileSizeLimitFailsTheWriteNamingItAndKeepsTheOldFile)
{
    TempFolder folder;
    const QString target = folder.file(kName);
    folder.write(kName, "old");
    // Limits and signal handling belong to a process, so they are changed only in a child.
    const int code = runInChild([&] {
        std::signal(SIGXFSZ,
                    SIG_DFL); // as a command starts: the writer itself keeps it from ending the process
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, to half of the 200 KiB written below, so the write fails
        // partway.
        limit.rlim_cur = 100 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 90;
        QString message;
        try {
            replace(target, QByteArray(200 * 1024, 'x'));
        } catch (const ReplaceError& e) {
            // The error must carry the system's code, its text and the target's path, so that the
            // user learns which file hit the limit.
            const bool named = e.kind() == Kind::System && e.systemError() == EFBIG &&
                               e.message().contains(QStringLiteral("File too large")) &&
                               e.message().contains(target);
            return named ? 0 : 91;
        }
        return 92;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(kName), QByteArray("old"));
    EXPECT_EQ(entries(folder.path()), (QStringList{kLock, kName}));
}

TEST(ReplacingWriter, NeverFollowsALinkAnotherAccountMayHavePut)
{
    // The folder, and who may put a link in it: a teacher in the class folder, any pupil in a
    // folder all may write, the owner of an account's own folder (which root may work in).
    struct Case
    {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool (*attacker)();
    };
    // The second folder has the sticky bit, like /tmp; the first has the setgid bit, which passes
    // the folder's group on to new files.
    const Case cases[] = {
        {"the class folder", 0, kTeachers, 02775, dropToTeacher},
        {"a folder all may write", 0, 0, 01777, dropToPupil},
        {"a teacher's own folder", kTeacher, kTeachers, 0755, dropToTeacher},
    };
    const QByteArray passwd = "root:x:0:0:root:/root:/bin/bash\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClassFolder folder(c.owner, c.group, c.mode);
        const QString victim = folder.outside(QStringLiteral("passwd"));
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(passwd) == passwd.size());
        }
        ::chmod(QFile::encodeName(victim).constData(), 0644);
        const QString target = folder.file(kName);
        // In a sticky folder a pupil could not remove a file of root's, so none is put there and
        // the link takes a free name.
        if (!(c.mode & S_ISVTX))
            folder.write(kName, "old");
        ASSERT_EQ(runInChild([&] {
                      if (!c.attacker())
                          return 90;
                      const QByteArray path = QFile::encodeName(target);
                      ::unlink(path.constData());
                      // The result of unlink does not matter, as there may be nothing to remove;
                      // only the making of the link decides.
                      return ::symlink(QFile::encodeName(victim).constData(), path.constData()) == 0 ? 0 : 91;
                  }),
                  0);

        QString message;
        // Run by the parent as root, whom no permission would stop from writing to the file
        // outside, so the refusal has to come from the writer.
        EXPECT_EQ(refusal([&] { replace(target, "a::0:0::/:\n"); }, &message), Kind::LinkInSharedFolder);
        EXPECT_TRUE(message.contains(target) && message.contains(victim)) << message.toStdString();
        QuestionSlot editor;
        editor.AttachName(target);
        // Creating through the link would empty the file it leads to, so the editor's side must
        // refuse as well.
        EXPECT_THROW(editor.CreateEmpty(), EInOutError);
        EXPECT_FALSE(editor.isOpen());

        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), passwd);
        EXPECT_EQ(statOf(victim).st_mode & 07777, 0644u);
        EXPECT_TRUE(S_ISLNK(statOf(target, false).st_mode)) << "the link is left as it was";
    }
}

TEST(ReplacingWriter, APupilCannotSwitchOffTheOneWriterGuard)
{
    ClassFolder folder;
    folder.write(kName, QByteArray(640, 'q'));
    const QString target = folder.file(kName);
    const QByteArray lock = QFile::encodeName(folder.file(kLock));
    // A pupil takes a read lock on every byte of the file, the writers' ones too, and keeps it.
    WaitingChild pupil([&] {
        if (!dropToPupil())
            return false;
        // Reading is all a pupil may do with the test, and it is enough to take a read lock.
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
        struct flock whole
        {
        };
        // Start and length stay zero, and a length of zero means up to the end of the file,
        // however far it grows.
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        // This kind of lock belongs to the open file, and fd is left open, so it holds for as long
        // as the child waits.
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
    });
    ASSERT_TRUE(pupil.ready());

    const QByteArray r1(640, '1');
    QuestionSlot first, second;
    first.AttachName(target);
    second.AttachName(target);
    // Goes through despite the pupil's lock on the test itself, because the writers' guard is a
    // separate lock file.
    first.CreateEmpty();
    try {
        second.CreateEmpty();
        ADD_FAILURE() << "a second editor went on without the lock";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), runtime::IoCode::SharingViolation);
    }
    EXPECT_EQ(refusal([&] { ReplacingWriter w(target); }), Kind::OpenInEditor);
    EXPECT_EQ(runInChild([&] {
                  if (!dropToTeacher())
                      return 90;
                  return refusal([&] { ReplacingWriter w(target); }) == Kind::OpenInEditor ? 0 : 91;
              }),
              0)
        << "another teacher's import sees the editor";
    EXPECT_EQ(runInChild([&] {
                  if (!dropToPupil())
                      return 90;
                  // The error must be EACCES: a missing lock file would also fail to open, but
                  // would prove nothing about its permissions.
                  return ::open(lock.constData(), O_RDONLY) < 0 && errno == EACCES ? 0 : 91;
              }),
              0)
        << "a pupil cannot even open the lock file";
    // The first editor still works after the refused attempts, and its record is what the file
    // ends up with.
    first.WriteNext(*reinterpret_cast<const TQuestionRec*>(r1.constData()));
    first.CloseSlot();
    EXPECT_EQ(folder.read(kName), r1);
    const struct stat st = statOf(folder.file(kLock));
    EXPECT_EQ(st.st_gid, kTeachers);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST(ReplacingWriter, TheLockFileIsTheTeachersAndKeepsToTheFoldersDefaultAcl)
{
    ClassFolder plain;
    ClassFolder withAcl(0, kTeachers, 02770);
    // A service account may read what is made there, others nothing.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                {QStringLiteral("-d"), QStringLiteral("-m"),
                                 QStringLiteral("u::rwx,g::rwx,o::---,u:64203:r"), withAcl.path()}),
              0);
    for (const ClassFolder* folder : {&plain, &withAcl}) {
        const QString target = folder->file(kName);
        ASSERT_EQ(runInChild([&] {
                      if (!dropToTeacher())
                          return 90;
                      ::umask(022);
                      // The umask of 022 set just before would turn 0660 into 0640 in the plain
                      // folder and shut the other teachers out of the lock, so the writer has to
                      // see to the mode itself.
                      replace(target, "made");
                      return 0;
                  }),
                  0);
        const struct stat st = statOf(folder->file(kLock));
        EXPECT_EQ(st.st_uid, kTeacher);
        EXPECT_EQ(st.st_gid, kTeachers) << "the folder's group, which the writers share";
        // In the folder with the list these bits show its mask, the upper limit for the group and
        // for the named account.
        EXPECT_EQ(st.st_mode & 0070, 0060u) << "every teacher may open it for writing";
        EXPECT_EQ(st.st_mode & 0007, 0u) << "no pupil may open it";
    }
    QProcess getfacl;
    // The options leave out the header and keep the absolute path as given.
    getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("-cp"), withAcl.file(kLock)});
    ASSERT_TRUE(getfacl.waitForFinished());
    EXPECT_TRUE(getfacl.readAllStandardOutput().contains("user:64203:r--"));
}

TEST(ReplacingWriter, AReplacedTestInTheClassFolderIsTheTeachersToWriteAgain)
{
    // A test copied in by hand (cp keeps 0644, which under the folder's default ACL leaves the
    // group only reading), then imported over by the administrator: the teachers may write it
    // again, and no one else gets more than before.
    for (const bool withAcl : {true, false}) {
        SCOPED_TRACE(withAcl ? "the package's folder" : "a set-group-ID folder without ACLs");
        ClassFolder folder(0, kTeachers, 02770);
        if (withAcl) {
            ASSERT_EQ(
                QProcess::execute(QStringLiteral("setfacl"),
                                  {QStringLiteral("-d"), QStringLiteral("-m"),
                                   QStringLiteral("u::rwx,g::rwx,g:%1:rwX,u:64203:rX,o::---").arg(kTeachers),
                                   folder.path()}),
                0);
        }
        folder.write(kName, "copied by hand", 0640);
        const QString target = folder.file(kName);
        replace(target, "imported");
        const struct stat st = statOf(target);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, kTeachers);
        EXPECT_EQ(runInChild([&] {
                      if (!dropToTeacher())
                          return 90;
                      return ::open(QFile::encodeName(target).constData(), O_WRONLY) >= 0 ? 0 : 91;
                  }),
                  0)
            << "a teacher may write the class's test";
        EXPECT_EQ(runInChild([&] {
                      if (!dropToPupil())
                          return 90;
                      return ::open(QFile::encodeName(target).constData(), O_RDONLY) < 0 ? 0 : 91;
                  }),
                  0)
            << "a pupil still reads nothing";
        if (withAcl) {
            EXPECT_FALSE(attribute(target, "system.posix_acl_access").isEmpty()) << "the ACL is kept";
        }
    }
}
