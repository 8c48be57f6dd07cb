// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/ReplacingWriter.h"
#include "core/questions/NewFile.h"
#include "core/questions/QuestionSlot.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using questions::ReplaceError;
using questions::ReplacingWriter;
using Kind = ReplaceError::Kind;

namespace {

const QString kName = QStringLiteral("tovi.rec");

struct stat statOf(const QString& path, bool follow = true)
{
    struct stat st
    {
    };
    const QByteArray p = QFile::encodeName(path);
    follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st);
    return st;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(),
                                 static_cast<size_t>(value.size()));
    return n < 0 ? QByteArray() : value.left(n);
}

void replace(const QString& target, const QByteArray& content)
{
    ReplacingWriter w(target);
    w.write(content);
    w.commit();
}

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
    const struct stat before = statOf(target);
    const QByteArray acl = attribute(target, "system.posix_acl_access");
    ASSERT_FALSE(acl.isEmpty());

    replace(target, "new");
    EXPECT_EQ(folder.read(kName), QByteArray("new"));
    const struct stat after = statOf(target);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file, put in place whole";
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(attribute(target, "user.note"), QByteArray("keep"));
    EXPECT_EQ(attribute(target, "system.posix_acl_access"), acl);
    EXPECT_EQ(entries(folder.path()), QStringList{kName});
}

TEST(ReplacingWriter, ThroughALinkTheFileItNamesIsReplaced)
{
    TempFolder folder;
    QDir(folder.path()).mkdir(QStringLiteral("real"));
    folder.write(QStringLiteral("real/tovi.rec"), "old");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/tovi.rec"), folder.file(kName)));
    replace(folder.file(kName), "new");
    EXPECT_TRUE(S_ISLNK(statOf(folder.file(kName), false).st_mode)) << "the link stays a link";
    EXPECT_EQ(folder.read(QStringLiteral("real/tovi.rec")), QByteArray("new"));
    EXPECT_EQ(entries(folder.file(QStringLiteral("real"))), QStringList{kName});

    // A link to a file not there yet makes that file.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/later.rec"), folder.file(QStringLiteral("later.rec"))));
    replace(folder.file(QStringLiteral("later.rec")), "made");
    EXPECT_EQ(folder.read(QStringLiteral("real/later.rec")), QByteArray("made"));
}

TEST(ReplacingWriter, AnOrdinaryUserCannotKeepAnotherOwnerAndSaysSo)
{
    TempFolder folder;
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
    EXPECT_EQ(entries(folder.path()), (QStringList{QStringLiteral("own.rec"), kName}));
}

TEST(ReplacingWriter, RefusesWhatIsNotARegularFile)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("fifo"))).constData(), 0644), 0);
    QDir(folder.path()).mkdir(QStringLiteral("folder"));
    QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("null")));
    for (const QString& target :
         {QStringLiteral("/dev/null"), folder.file(QStringLiteral("null")),
          folder.file(QStringLiteral("fifo")), folder.file(QStringLiteral("folder"))}) {
        SCOPED_TRACE(target.toStdString());
        const mode_t before = statOf(target).st_mode;
        QString message;
        EXPECT_EQ(refusal([&] { replace(target, "x"); }, &message), Kind::NotRegularFile);
        EXPECT_TRUE(message.contains(QStringLiteral("не обычный файл"))) << message.toStdString();
        EXPECT_EQ(statOf(target).st_mode, before);
    }
    EXPECT_TRUE(S_ISCHR(statOf(QStringLiteral("/dev/null")).st_mode));
    EXPECT_EQ(entries(folder.path()).size(), 3);
}

TEST(ReplacingWriter, RefusesAnOutputThatIsTheInput)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.txt"), "a");
    folder.write(QStringLiteral("d.txt"), "d");
    ASSERT_EQ(::link(QFile::encodeName(folder.file(QStringLiteral("a.txt"))).constData(),
                     QFile::encodeName(folder.file(QStringLiteral("b.txt"))).constData()),
              0);
    QFile::link(QStringLiteral("a.txt"), folder.file(QStringLiteral("c.txt")));
    const QString a = QStringLiteral("a.txt");
    for (const char* same : {"a.txt", "./a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(refusal([&] { questions::refuseSameFile(a, QString::fromLatin1(same)); }), Kind::SameFile)
            << same;
    for (const char* other : {"d.txt", "missing.txt"})
        EXPECT_EQ(refusal([&] { questions::refuseSameFile(a, QString::fromLatin1(other)); }), std::nullopt)
            << other;
}

TEST(ReplacingWriter, NeitherTheEditorNorAReplaceOverwritesTheOther)
{
    TempFolder folder;
    const QString target = folder.file(kName);
    const QByteArray r1(640, '1'), r2(640, '2'), r3(640, '3'), i1(640, 'i');
    QuestionSlot editor, reader;
    editor.AttachName(target);
    reader.AttachName(target);

    // The editor first: the replace is refused at once and every record the editor writes stays.
    editor.CreateEmpty();
    editor.WriteNext(*reinterpret_cast<const TQuestionRec*>(r1.constData()));
    QString message;
    EXPECT_EQ(refusal([&] { ReplacingWriter w(target); }, &message), Kind::OpenInEditor);
    EXPECT_TRUE(message.contains(QStringLiteral("открыт в редакторе"))) << message.toStdString();
    editor.WriteNext(*reinterpret_cast<const TQuestionRec*>(r2.constData()));
    editor.CloseSlot();
    EXPECT_EQ(folder.read(kName), r1 + r2);

    // A replace first: the editor's create is refused without emptying, a second replace too.
    {
        ReplacingWriter w(target);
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
        EXPECT_EQ(folder.read(kName), r1 + r2);
        w.commit();
    }
    EXPECT_EQ(folder.read(kName), i1);
    EXPECT_EQ(reader.size(), 2 * 640) << "the reader goes on with the file it opened";
    reader.CloseSlot();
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
        WaitingChild writer([&] {
            questions::NewFile::useHiddenNamesOnly(hiddenNames);
            auto* w = new ReplacingWriter(target); // killed while it writes: never deleted
            w->write(QByteArray(4 << 20, 'x'));
            return true;
        });
        ASSERT_TRUE(writer.ready());
        writer.end();
        EXPECT_EQ(folder.read(kName), QByteArray("old"));
        if (hiddenNames) {
            EXPECT_EQ(entries(folder.path()).size(), 2) << "the killed writer's file, under its hidden name";
            replace(target, "next");
            EXPECT_EQ(folder.read(kName), QByteArray("next"));
        }
        EXPECT_EQ(entries(folder.path()), QStringList{kName});
    }
}

TEST(ReplacingWriter, AFileSizeLimitFailsTheWriteNamingItAndKeepsTheOldFile)
{
    TempFolder folder;
    const QString target = folder.file(kName);
    folder.write(kName, "old");
    const int code = runInChild([&] {
        std::signal(SIGXFSZ,
                    SIG_DFL); // as a command starts: the writer itself keeps it from ending the process
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 90;
        QString message;
        try {
            replace(target, QByteArray(200 * 1024, 'x'));
        } catch (const ReplaceError& e) {
            const bool named = e.kind() == Kind::System && e.systemError() == EFBIG &&
                               e.message().contains(QStringLiteral("File too large")) &&
                               e.message().contains(target);
            return named ? 0 : 91;
        }
        return 92;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(kName), QByteArray("old"));
    EXPECT_EQ(entries(folder.path()), QStringList{kName});
}
