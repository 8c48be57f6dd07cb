// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-questions and the files it meets in a school: a test pupils may only read, the folder the
// installation names, the editor's copies, and targets it must not replace.

#include "core/questions/Backups.h"
#include "core/questions/QuestionSlot.h"
#include "support/ChildProcess.h"
#include "support/ClassFolder.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/RunnableCopy.h"
#include "support/Settings.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Runs the built quiz-questions program on real files and checks its exit codes, its messages and
// what is left on disk. questionsTool starts the program, if asked under another account, with a
// file-size limit or with a given settings file, and hands back what it printed. QuestionSlot
// plays the editor that holds or rewrites the same test, and keepCopy makes the numbered copies
// that backups and restore work on. Bare file names are looked up in the current folder, which the
// temporary folder provides. Most of it depends on running as root, because files change owner and
// child processes drop to teachers, pupils or nobody.
const QString kName = QStringLiteral("tovi.rec");
// A group no account of the machine has, as a school's teachers' group would be.
constexpr gid_t kTeachersGid = 4242;
// The writers' lock file, which stays once a writer has made it.
const QString kLock = QStringLiteral(".tovi.rec.lock");
// Two questions, so an import of this text yields exactly two records; the checks for 2 *
// kRecordSize rest on that.
const QString kText =
    QStringLiteral("Первый?\nA) да\nB) нет\nANSWER: A\n\nВторой?\nA) да\nB) нет\nANSWER: B\n");

// The defaults describe a run that failed. Where a signal may end the program, look at crashed as
// well, since the exit code has a meaning only after a normal exit.
struct CommandRun
{
    int exitCode = -1;
    bool crashed = true;
    QString out, err;
};

// The tests fill this by position, as in {true, RLIM_INFINITY, {}}, so a new field belongs at the
// end and the order must stay. Fields left out keep their defaults.
struct Options
{
    bool asNobody = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    QString settingsFile; // taken for the installation's settings, else the command makes its own
    uid_t teacher = 0;    // else run as this member of the teachers' group (kTeachers), umask 022
};

// Starts the program, waits up to 30 seconds and collects both outputs. Account and limit are
// changed in the new process just before the program starts, so the test itself keeps its own
// rights.
CommandRun questionsTool(const QStringList& args, const Options& options = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!options.settingsFile.isEmpty())
        env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), options.settingsFile);
    p.setProcessEnvironment(env);
    // Runs in the child between fork and exec. The options are captured by value, so the lambda
    // depends on nothing that belongs to the caller.
    p.setChildProcessModifier([options] {
        // _exit ends the forked child without running the exit handlers it has inherited from the
        // test. Code 90 tells a failed change of account from the program's own codes 0, 1 and 2.
        if (options.asNobody && !dropToNobody())
            ::_exit(90);
        if (options.teacher != 0) {
            ::umask(022);
            if (!dropTo(options.teacher, options.teacher, {kTeachers}))
                ::_exit(90);
        }
        // Only the soft limit is lowered and the hard one is kept as read, so this needs no
        // privilege and works after the account has been dropped.
        if (options.fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = options.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    const QString tool = QStringLiteral(QUIZ_QUESTIONS_TOOL);
    // An account without root's rights may be unable to reach the folder the program was built in,
    // so those runs use the path runnableByOthers gives.
    p.start(options.asNobody || options.teacher ? runnableByOthers(tool) : tool, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.exitStatus() != QProcess::NormalExit,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Failure is not reported, so use it on paths known to exist; the struct starts out zeroed.
struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Hidden and system entries are listed too, so a leftover temporary file with a leading dot shows
// up. QDir sorts by name, which lets a test compare the whole list.
QStringList entries(const TempFolder& folder)
{
    return QDir(folder.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Makes the next numbered copy the way the editor does, through keepBackup on an open descriptor.
// The descriptor stays the caller's and is closed here.
void keepCopy(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    questions::keepBackup(file, fd);
    ::close(fd);
}

} // namespace

TEST(QuestionsCommandFiles, ExportAndCheckReadATestPupilsMayOnlyRead)
{
    TempFolder folder;
    folder.write(kName, numberedQuestions(2));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder.file(kName)).constData(), 0444);
    // Run as nobody, with the folder open to enter and the file at 0444, so any attempt to open
    // the test for writing would fail the command.
    const CommandRun check = questionsTool({QStringLiteral("check")}, {true, RLIM_INFINITY, {}});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("вопросов: 2")));
    const CommandRun exported = questionsTool({QStringLiteral("export")}, {true, RLIM_INFINITY, {}});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains(QStringLiteral("Вопрос 2")));
    // Reading must leave the bytes alone, although the test process itself could have changed
    // them.
    EXPECT_EQ(folder.read(kName), numberedQuestions(2));
}

TEST(QuestionsCommandFiles, APupilGetsNoAccessToAProtectedTestAndNoAnswers)
{
    // The class folder of a protected exam: the test is readable by the judge, not by pupils.
    TempFolder folder;
    folder.write(kName, numberedQuestions(2));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder.file(kName)).constData(), 0600);
    for (const char* command : {"export", "check"}) {
        SCOPED_TRACE(command);
        const CommandRun run = questionsTool({QString::fromLatin1(command)}, {true, RLIM_INFINITY, {}});
        EXPECT_EQ(run.exitCode, 1);
        // The message is compared whole, so nothing else may appear on the error output, and the
        // line after checks that no question text reached the normal output.
        EXPECT_EQ(run.err,
                  QStringLiteral("quiz-questions: не открыть tovi.rec: нет доступа (File access denied)\n"));
        EXPECT_FALSE(run.out.contains(QStringLiteral("Вопрос")));
    }
}

TEST(QuestionsCommandFiles, TheFolderTheInstallationNamesOrElseTheCurrentOne)
{
    TempSettings settings;
    // The order of these two matters: the folder made last is the current one, and the bare name
    // q.txt below is found in it.
    TempFolder shared;
    TempFolder here; // the working folder
    shared.write(kName, numberedQuestions(3));
    here.write(kName, numberedQuestions(1));
    here.write(QStringLiteral("q.txt"), kText.toUtf8());
    {
        // The inner block matters: QSettings writes its values to disk when it is destroyed, and
        // the program must find them there when it starts.
        QSettings s(settings.file(), QSettings::IniFormat);
        s.setValue(QStringLiteral("questions/folder"), shared.path());
    }
    const Options named{false, RLIM_INFINITY, settings.file()};
    EXPECT_TRUE(questionsTool({QStringLiteral("check")}, named).out.contains(QStringLiteral("вопросов: 3")));
    // The source is found in the working folder, but the result goes to the named one: the shared
    // test shrinks from 3 records to the 2 of the text.
    EXPECT_EQ(questionsTool({QStringLiteral("import"), QStringLiteral("q.txt")}, named).exitCode, 0);
    EXPECT_EQ(shared.read(kName).size(), 2 * kRecordSize);
    EXPECT_EQ(here.read(kName), numberedQuestions(1)) << "the working folder's file untouched";
    keepCopy(shared.file(kName));
    // The full path is looked for, which shows that the copies listed are those of the named
    // folder.
    EXPECT_TRUE(questionsTool({QStringLiteral("backups")}, named)
                    .out.contains(shared.file(QStringLiteral("tovi.rec.1"))));

    {
        // The same settings file is used again with the key removed, so the missing key alone
        // makes the program fall back to the current folder.
        QSettings s(settings.file(), QSettings::IniFormat);
        s.remove(QStringLiteral("questions/folder"));
    }
    const Options unnamed{false, RLIM_INFINITY, settings.file()};
    EXPECT_TRUE(
        questionsTool({QStringLiteral("check")}, unnamed).out.contains(QStringLiteral("вопросов: 1")));
    EXPECT_EQ(questionsTool({QStringLiteral("import"), QStringLiteral("q.txt")}, unnamed).exitCode, 0);
    // Now the working folder's test is the one replaced, going from 1 record to 2.
    EXPECT_EQ(here.read(kName).size(), 2 * kRecordSize);
}

TEST(QuestionsCommandFiles, BackupsAreListedAndRestoredByteForByte)
{
    TempFolder folder;
    const QByteArray a = numberedQuestions(1), b = numberedQuestions(2), c = numberedQuestions(3);
    // Each new copy takes number 1 and pushes the older ones up. After the loop 1 holds three
    // questions, 2 holds two and 3 holds one.
    for (const QByteArray& version : {a, b, c}) {
        folder.write(kName, version);
        keepCopy(kName);
    }
    const QByteArray now = numberedQuestions(5);
    // This version has no copy yet, so the restore below has to keep it itself.
    folder.write(kName, now);

    const CommandRun list = questionsTool({QStringLiteral("backups")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.contains(QStringLiteral("1  "))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("tovi.rec.3  вопросов: 1"))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("tovi.rec.1  вопросов: 3"))) << list.out.toStdString();

    // Restoring copy 3 first saves the present five questions as copy 1, which moves the rest up
    // by one. The restored version is then both the test and copy 4.
    const CommandRun restore = questionsTool({QStringLiteral("restore"), QStringLiteral("3")});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(folder.read(kName), a);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), now) << "what it replaced is kept too";
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.4")), a);

    // Restoring what the file holds already makes no new copy.
    EXPECT_EQ(questionsTool({QStringLiteral("restore"), QStringLiteral("4")}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec.5"))));

    // The editor is opened on the test and empties it, and no copy function is passed here. While
    // the slot is open a restore must be refused, and after it the file is still the editor's
    // empty one.
    QuestionSlot editor;
    editor.AttachName(kName);
    editor.CreateEmpty();
    const CommandRun refused = questionsTool({QStringLiteral("restore"), QStringLiteral("2")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("открыт в редакторе"))) << refused.err.toStdString();
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), QByteArray());

    // 9 is a valid number with no copy behind it, so the command fails with 1. The numbers 0 and
    // 10 and the letter x are wrong usage and give 2, as does leaving the number out.
    EXPECT_EQ(questionsTool({QStringLiteral("restore"), QStringLiteral("9")}).exitCode, 1);
    for (const char* bad : {"0", "10", "x"})
        EXPECT_EQ(questionsTool({QStringLiteral("restore"), QString::fromLatin1(bad)}).exitCode, 2) << bad;
    EXPECT_EQ(questionsTool({QStringLiteral("restore")}).exitCode, 2);
    for (const char* sub : {"backups", "restore"})
        EXPECT_EQ(questionsTool({QString::fromLatin1(sub), QStringLiteral("--help")}).exitCode, 0) << sub;
}

// A copy must be a regular file of whole records, reached directly by its name. Six entries are
// planted under the copies' names and only number 5 qualifies.
TEST(QuestionsCommandFiles, WhatIsNoCopyIsListedSoAndNeverRestored)
{
    ClassFolder folder;
    const QByteArray test = numberedQuestions(2), copy = numberedQuestions(3);
    folder.write(kName, test);
    const QString target = folder.file(kName);
    // Its content is a valid one-question test, so following the link would succeed and leave that
    // question in the class folder. The refusal must therefore come from the link, not from the
    // content.
    const QString secret = folder.outside(QStringLiteral("secret"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(numberedQuestions(1)) > 0);
    }
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    // A teacher puts under the copies' names what root must not read or copy in.
    ASSERT_EQ(
        runInChild([&] {
            // The entries are made under the teacher's account, so they belong to the teacher and
            // not to root. Code 90 means the account could not be dropped, 91 that an entry could
            // not be made.
            if (!dropToTeacher())
                return 90;
            const auto name = [&](int n) { return QFile::encodeName(questions::backupName(target, n)); };
            // Copies 1, 2 and 6 are links, and 6 points at the valid copy 5: a link is turned down
            // even when its target is good. Copy 3 is a fifo.
            bool ok = ::symlink(QFile::encodeName(secret).constData(), name(1).constData()) == 0 &&
                      ::symlink("/dev/zero", name(2).constData()) == 0 &&
                      ::mkfifo(name(3).constData(), 0664) == 0 &&
                      ::symlink("tovi.rec.5", name(6).constData()) == 0;
            QFile odd(QFile::decodeName(name(4))), whole(QFile::decodeName(name(5)));
            // One byte more than a record makes copy 4 no whole number of records. Both files are
            // flushed when the QFile objects go out of scope as the lambda returns.
            ok = ok && odd.open(QIODevice::WriteOnly) && odd.write(QByteArray(kRecordSize + 1, 'x')) > 0 &&
                 whole.open(QIODevice::WriteOnly) && whole.write(copy) == copy.size();
            return ok ? 0 : 91;
        }),
        0);

    const CommandRun list = questionsTool({QStringLiteral("backups"), target});
    EXPECT_EQ(list.exitCode, 0);
    for (int n : {1, 2, 3, 4, 6}) {
        // section counts from 0, and the output has one line ahead of the copies, so copy n stands
        // on line n.
        const QString line = list.out.section(u'\n', n, n);
        EXPECT_TRUE(line.contains(QStringLiteral("tovi.rec.%1  не копия").arg(n))) << line.toStdString();
    }
    EXPECT_TRUE(list.out.contains(QStringLiteral("tovi.rec.5  вопросов: 3"))) << list.out.toStdString();

    const Options limited{false, 1 << 20, {}}; // a copy of /dev/zero would fill it at once
    // Nobody writes to the fifo, so a plain open for reading would block; the program has to
    // recognise it without waiting.
    for (int n : {1, 2, 3, 4, 6}) {
        const CommandRun restore =
            questionsTool({QStringLiteral("restore"), QString::number(n), target}, limited);
        EXPECT_EQ(restore.exitCode, 1) << n;
        EXPECT_FALSE(restore.crashed) << n;
        EXPECT_TRUE(restore.err.contains(QStringLiteral("не копия"))) << restore.err.toStdString();
        EXPECT_EQ(folder.read(kName), test) << n;
    }
    // The one real copy is still restored, so the refusals above do not come from the folder or
    // the account.
    EXPECT_EQ(questionsTool({QStringLiteral("restore"), QStringLiteral("5"), target}).exitCode, 0);
    EXPECT_EQ(folder.read(kName), copy);
}

TEST(QuestionsCommandFiles, ImportKeepsWhoMayUseTheFileAndRefusesWhatItMustNotReplace)
{
    TempFolder folder;
    folder.write(QStringLiteral("q.txt"), kText.toUtf8());
    folder.write(kName, numberedQuestions(1));
    const QString target = folder.file(kName);
    ::chown(QFile::encodeName(target).constData(), kNobody, kNobody);
    ::chmod(QFile::encodeName(target).constData(), 0604);
    // Root does the import, so a file made anew would belong to root unless the old owner and
    // group were put back.
    EXPECT_EQ(questionsTool({QStringLiteral("import"), QStringLiteral("q.txt")}).exitCode, 0);
    EXPECT_EQ(folder.read(kName).size(), 2 * kRecordSize);
    EXPECT_EQ(statOf(target).st_uid, kNobody);
    EXPECT_EQ(statOf(target).st_gid, kNobody);
    // 0604 gives others more than the group, which no usual umask produces, so a default mode
    // would be noticed.
    EXPECT_EQ(statOf(target).st_mode & 07777, 0604u);

    // The device is tried through a link and by its own name, as the check has to look at what the
    // path leads to.
    QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("null.rec")));
    const struct
    {
        QStringList args;
        const char* says;
    } refused[] = {
        {{QStringLiteral("import"), QStringLiteral("q.txt"), QStringLiteral("-o"),
          QStringLiteral("null.rec")},
         "не обычный файл"},
        {{QStringLiteral("import"), QStringLiteral("q.txt"), QStringLiteral("-o"),
          QStringLiteral("/dev/null")},
         "не обычный файл"},
        {{QStringLiteral("import"), QStringLiteral("q.txt"), QStringLiteral("-o"), QStringLiteral("q.txt")},
         "один и тот же файл"},
    };
    // These refusals matter most for root, who could replace a device. The checks after the loop
    // confirm that /dev/null is still a character device and that the source text still has its
    // content.
    for (const auto& r : refused) {
        const CommandRun run = questionsTool(r.args);
        EXPECT_EQ(run.exitCode, 1) << r.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.says))) << run.err.toStdString();
    }
    EXPECT_TRUE(S_ISCHR(statOf(QStringLiteral("/dev/null")).st_mode));
    EXPECT_EQ(folder.read(QStringLiteral("q.txt")), kText.toUtf8());

    const QByteArray before = folder.read(kName);
    // The editor has emptied the test and written one of its two records when the import arrives.
    QuestionSlot editor;
    editor.AttachName(kName);
    editor.CreateEmpty();
    editor.WriteNext(zeroRecord());
    const CommandRun whileEdited = questionsTool({QStringLiteral("import"), QStringLiteral("q.txt")});
    EXPECT_EQ(whileEdited.exitCode, 1);
    EXPECT_TRUE(whileEdited.err.contains(QStringLiteral("открыт в редакторе")))
        << whileEdited.err.toStdString();
    // Had the import replaced the file, this record would have gone into a file no longer found
    // under the name. Two zero records at the end show that the editor kept the file throughout.
    editor.WriteNext(zeroRecord());
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), QByteArray(2 * kRecordSize, '\0'))
        << "both of the editor's records are there";
    EXPECT_NE(before, folder.read(kName));
}

TEST(QuestionsCommandFiles, ImportByRootKeepsTheFilesOwnGroupAndTheFoldersDefaultAcl)
{
    TempFolder folder;
    folder.write(QStringLiteral("q.txt"), kText.toUtf8());
    const QString shared = folder.file(QStringLiteral("class"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // The class folder lets a teachers' group (made up here) write every file made in it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setfacl"),
                                {QStringLiteral("-d"), QStringLiteral("-m"),
                                 QStringLiteral("u::rw,g::r,g:%1:rw,o::r").arg(kTeachersGid), shared}),
              0);
    const QString target = shared + QStringLiteral("/") + kName;
    // getfacl prints a name where the system knows one. The made-up group has none, so its number
    // appears and can be searched for.
    const auto acl = [&target] {
        QProcess p;
        p.start(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), target});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QStringList import = {QStringLiteral("import"), QStringLiteral("q.txt"), QStringLiteral("-o"),
                                target};

    ASSERT_EQ(questionsTool(import).exitCode, 0);
    // The first import makes the file, so its entries come from the folder's defaults. The mask is
    // checked as well because it caps what a named group may do: rw on the group with a mask of r
    // would still leave the group unable to write.
    const QString given = acl();
    EXPECT_TRUE(given.contains(QStringLiteral("group:%1:rw-\n").arg(kTeachersGid))) << given.toStdString();
    EXPECT_TRUE(given.contains(QStringLiteral("mask::rw-\n")))
        << "the group may write: " << given.toStdString();

    // Owner root as the importer, the group alone differs.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 0, kTeachersGid), 0);
    const struct stat before = statOf(target);
    const QString kept = acl();
    // The second import replaces an existing file. Its inode number changes, so group, mode and
    // ACL have to be carried over to the new file.
    ASSERT_EQ(questionsTool(import).exitCode, 0);
    const struct stat after = statOf(target);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file";
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, kTeachersGid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(acl(), kept);
}

// Two teachers of one class, each in the teachers' group with a primary group of their own and
// the usual umask (022): each makes, replaces, edits and restores the other's test without an
// administrator, in a folder made as the package makes it (set-group-ID, a default ACL that names
// the judge) and in one with the set-group-ID bit alone (a file system without ACLs). The judge
// may read the test; a pupil may neither read nor write it.
TEST(QuestionsCommandFiles, EveryTeacherOfTheGroupWorksOnTheClasssTest)
{
    constexpr uid_t kFirst = kTeacher, kSecond = kTeacher + 10, kJudge = kTeacher + 11;
    // The two folders fail in different ways. Where a default ACL exists the umask is not applied,
    // and the entries decide the rights of a new file. Without one, umask 022 takes group write
    // away, turning 0660 into 0640, so the program has to give it back.
    for (const bool withAcl : {true, false}) {
        SCOPED_TRACE(withAcl ? "the package's folder" : "a set-group-ID folder without ACLs");
        // The leading 2 in 02770 is the set-group-ID bit: files made in the folder take its group
        // instead of the teacher's primary one.
        ClassFolder folder(0, kTeachers, 02770);
        if (withAcl) {
            // The first part sets the folder's own rights, letting the judge in and shutting
            // others out; the part after -d is what new files inherit.
            ASSERT_EQ(QProcess::execute(
                          QStringLiteral("setfacl"),
                          {QStringLiteral("-m"), QStringLiteral("u:%1:rx,o::---").arg(kJudge),
                           QStringLiteral("-d"), QStringLiteral("-m"),
                           QStringLiteral("u::rwx,g::rwx,g:%1:rwX,u:%2:rX,o::---").arg(kTeachers).arg(kJudge),
                           folder.path()}),
                      0);
        }
        const QString target = folder.file(kName);
        // Kept outside the class folder and readable by everyone, so both teachers can import it
        // and it is not among the files whose group is checked.
        const QString text = folder.outside(QStringLiteral("q.txt"));
        {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(kText.toUtf8()) > 0);
        }
        ::chmod(QFile::encodeName(text).constData(), 0644);
        // Returns whether the command succeeded, so the caller's ASSERT_TRUE can stop the
        // sequence. Later steps depend on the file the earlier ones left.
        const auto run = [&](uid_t teacher, const QStringList& args) {
            const CommandRun r = questionsTool(args, {false, RLIM_INFINITY, {}, teacher});
            EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << " as " << teacher << ": "
                                     << r.err.toStdString();
            return r.exitCode == 0;
        };
        const auto import = [&](uid_t teacher) {
            return run(teacher, {QStringLiteral("import"), text, QStringLiteral("-o"), target});
        };
        const auto restore = [&](uid_t teacher) {
            return run(teacher, {QStringLiteral("restore"), QStringLiteral("1"), target});
        };
        // The editor's save: a copy of what was there, then the records written in place.
        const auto edit = [&](uid_t uid, int questions) {
            return runInChild([&] {
                ::umask(022);
                if (!(uid == kPupil ? dropToPupil() : dropTo(uid, uid, {kTeachers})))
                    return 90;
                QuestionSlot slot;
                slot.AttachName(target);
                // keepBackup is called with the old test before it is emptied, so every edit of an
                // existing test leaves the former version as copy 1.
                slot.CreateEmpty(kRecordSize, questions::keepBackup);
                const QByteArray records = numberedQuestions(questions);
                for (int at = 0; at < records.size(); at += kRecordSize) {
                    TQuestionRec rec;
                    // The records come as plain bytes, so they are copied into a proper
                    // TQuestionRec instead of being read through a cast pointer.
                    std::memcpy(&rec, records.constData() + at, kRecordSize);
                    slot.WriteNext(rec);
                }
                slot.CloseSlot();
                return 0;
            });
        };
        // Every file made there stays the group's to write, and no one else's to read.
        const auto everyFileIsTheGroups = [&](const char* after) {
            // The list takes in hidden files and therefore the lock file and the numbered copies,
            // not just the test: a colleague who cannot write one of those would be stopped as
            // well. With an ACL, the group bits in st_mode show the mask.
            for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
                const struct stat st = statOf(folder.file(name));
                EXPECT_EQ(st.st_gid, kTeachers) << after << ": " << name.toStdString();
                EXPECT_EQ(st.st_mode & 0660, 0660u) << after << ": " << name.toStdString();
            }
        };

        // The order of steps is the test: from here on each writer meets a file last made or
        // changed by the other teacher.
        ASSERT_EQ(edit(kFirst, 3), 0) << "the first teacher makes the test in the editor";
        everyFileIsTheGroups("the first teacher's new test");
        ASSERT_TRUE(import(kSecond)) << "the colleague replaces it";
        const QByteArray imported = folder.read(kName);
        EXPECT_EQ(imported.size(), 2 * kRecordSize);
        ASSERT_TRUE(import(kFirst)) << "and the first teacher the colleague's";
        everyFileIsTheGroups("both imports");
        // The edits with 4 and then 5 questions leave the 4 as copy 1, which the first restore
        // brings back.
        ASSERT_EQ(edit(kSecond, 4), 0) << "the colleague edits the first teacher's import";
        EXPECT_EQ(folder.read(kName), numberedQuestions(4));
        ASSERT_EQ(edit(kFirst, 5), 0) << "and the first teacher the colleague's edit";
        EXPECT_EQ(folder.read(kName), numberedQuestions(5));
        everyFileIsTheGroups("both edits");
        ASSERT_TRUE(restore(kSecond)) << "the colleague undoes the first teacher's edit";
        EXPECT_EQ(folder.read(kName), numberedQuestions(4));
        // The colleague's restore kept the 5 questions as copy 1, so restoring number 1 again
        // undoes it and the test is back at 5.
        ASSERT_TRUE(restore(kFirst)) << "and the first teacher the colleague's restore";
        EXPECT_EQ(folder.read(kName), numberedQuestions(5));
        everyFileIsTheGroups("both restores");

        // Returns 0 if the file opens, 1 if access is denied and 2 for another error, so an
        // expected 1 cannot be met by a missing file. The account is dropped without extra groups.
        const auto opens = [&](uid_t uid, int flags) {
            return runInChild([&] {
                if (!dropTo(uid, uid))
                    return 90;
                const int fd = ::open(QFile::encodeName(target).constData(), flags);
                return fd >= 0 ? 0 : errno == EACCES ? 1 : 2;
            });
        };
        // Only the ACL names the judge. In the folder without one the judge would be just another
        // stranger, so nothing is asked there.
        if (withAcl) {
            EXPECT_EQ(opens(kJudge, O_RDONLY), 0) << "the judge reads the test";
            EXPECT_EQ(opens(kJudge, O_WRONLY), 1) << "but never writes it";
        }
        EXPECT_EQ(opens(kPupil, O_RDONLY), 1) << "a pupil may not read the answers";
        EXPECT_EQ(opens(kPupil, O_WRONLY), 1);
        // Any code but 0 will do, as the edit may stop at different points; the unchanged five
        // questions below are the real proof.
        EXPECT_NE(edit(kPupil, 1), 0);
        EXPECT_EQ(folder.read(kName), numberedQuestions(5));
    }
}

TEST(QuestionsCommandFiles, AFileSizeLimitIsReportedAndTheOldFileKept)
{
    TempFolder folder;
    folder.write(QStringLiteral("q.txt"), kText.toUtf8());
    folder.write(kName, "old");
    // The limit leaves room for one record and 100 bytes, while the import needs two records. Past
    // the limit the system sends SIGXFSZ, which ends a process by default; with the signal ignored
    // the write fails with "File too large" and can be reported.
    const CommandRun run =
        questionsTool({QStringLiteral("import"), QStringLiteral("q.txt")}, {false, kRecordSize + 100, {}});
    EXPECT_FALSE(run.crashed) << "a file-size limit must not end the command with SIGXFSZ";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("File too large"))) << run.err.toStdString();
    EXPECT_EQ(folder.read(kName), QByteArray("old"));
    // The whole folder is compared: the lock file may stay, but no half-written temporary file and
    // no numbered copy may be left behind.
    EXPECT_EQ(entries(folder), (QStringList{kLock, QStringLiteral("q.txt"), kName}));
}
