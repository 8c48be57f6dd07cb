// SPDX-License-Identifier: GPL-3.0-or-later
// The installation's settings as configuration management writes them: a main file and drop-ins
// beside it (quiz.ini.d/*.ini), read in name order after it, the last one's key winning, by every
// reader of the settings.

#include "core/exam/ExamPlan.h"
#include "core/judge/ExamSettings.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Settings.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/RunnableCopy.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(LayeredSettings, DropInsOverrideTheMainFileInNameOrder)
{
    TempFolder folder;
    folder.write(QStringLiteral("quiz.ini"), "; the administrator's\n"
                                             "[questions]\nfolder=/srv/main\n"
                                             "[exam]\njudge=/run/main.sock\nattempts=2\nshuffle=off\n"
                                             "[results]\nstore=off\nconnection=host=main\n");
    const QString ini = folder.file(QStringLiteral("quiz.ini"));
    ASSERT_TRUE(QDir().mkdir(folder.file(QStringLiteral("quiz.ini.d"))));
    const auto dropIn = [&](const char* name, const char* text) {
        folder.write(QStringLiteral("quiz.ini.d/") + QString::fromLatin1(name), text);
    };

    // Nothing but the main file yet.
    EXPECT_EQ(questions::questionsFileName(ini), QStringLiteral("/srv/main/tovi.rec"));
    EXPECT_EQ(judge::readExamSettings(ini).attempts, 2);

    dropIn("20-school.ini", "[questions]\nfolder=/srv/school\n[exam]\nattempts=5\n"
                            "[results]\nstore=postgresql\nconnection=host=db options='-c a=1,b'\n");
    // Read before 20-school.ini (name order), so it loses wherever that one speaks.
    dropIn("10-package.ini", "[questions]\nfolder=/srv/package\n[exam]\njudge=/run/package.sock\n");
    dropIn("30-room.ini", "[exam]\nattempts=1\nshuffle=questions\n");
    dropIn("90-later.ini.dpkg-old", "[questions]\nfolder=/srv/not-an-ini\n");
    dropIn("Z-notes.txt", "[exam]\nattempts=9\n");

    EXPECT_EQ(questions::questionsFileName(ini), QStringLiteral("/srv/school/tovi.rec"));
    const judge::ExamSettings exam = judge::readExamSettings(ini);
    EXPECT_EQ(exam.judge, QStringLiteral("/run/package.sock")) << "a key no later file has";
    EXPECT_EQ(exam.attempts, 1);
    const exam::ExamOptions options =
        exam::readExamOptions(folder.file(QStringLiteral("tovi.rec")), ini, false);
    EXPECT_TRUE(options.shuffleQuestions);
    EXPECT_FALSE(options.shuffleAnswers);
    const results::Settings results = results::readSettings(ini);
    EXPECT_EQ(results.store, results::StoreKind::Postgresql);
    EXPECT_EQ(results.connection, QStringLiteral("host='db' options='-c a=1,b'")) << "the text as written";
    EXPECT_EQ(folder.read(QStringLiteral("quiz.ini")).left(22), QByteArray("; the administrator's\n"));
}

namespace {

// What a child wrote to `fd` until it ended.
QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    return out;
}

} // namespace

// A file an account cannot read is told of by name and reason, once, and the rest are still
// read: the reader here is nobody, whom the administrator's files shut out.
TEST(LayeredSettings, AFileThatCannotBeReadIsToldOfAndTheRestAreRead)
{
    TempFolder folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    folder.write(QStringLiteral("quiz.ini"), "[questions]\nfolder=/srv/main\n[exam]\nattempts=2\n");
    const QString ini = folder.file(QStringLiteral("quiz.ini"));
    ASSERT_TRUE(QDir().mkdir(folder.file(QStringLiteral("quiz.ini.d"))));
    folder.write(QStringLiteral("quiz.ini.d/10-readable.ini"), "[exam]\nattempts=3\n");
    folder.write(QStringLiteral("quiz.ini.d/20-closed.ini"), "[exam]\nattempts=7\n");
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("gone.ini")),
                            folder.file(QStringLiteral("quiz.ini.d/30-gone.ini"))));
    for (const char* closed : {"quiz.ini", "quiz.ini.d/20-closed.ini"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(QString::fromLatin1(closed))).constData(), 0600), 0);
    const auto told = [&](const char* file, const char* reason) {
        return QStringLiteral("файл настроек %1 не прочитан: %2")
            .arg(folder.file(QString::fromLatin1(file)), QString::fromUtf8(reason));
    };

    // In the library, as the quiz and the judge read their settings: to their log.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const int code = runInChild([&] {
        ::close(out[0]);
        if (!dropToNobody())
            return 10;
        static int s_fd = out[1];
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            const QByteArray line = message.toUtf8() + '\n';
            (void)!::write(s_fd, line.constData(), static_cast<size_t>(line.size()));
        });
        // Read again and again, told once.
        const int first = judge::readExamSettings(ini).attempts;
        const int again = judge::readExamSettings(ini).attempts;
        return first == 3 && again == 3 ? 0 : 20 + first;
    });
    ::close(out[1]);
    const QStringList lines = QString::fromUtf8(readAll(out[0])).split(u'\n', Qt::SkipEmptyParts);
    ::close(out[0]);
    EXPECT_EQ(code, 0) << "the readable drop-in's value is taken";
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(told("quiz.ini", "нет прав (Permission denied)")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(told("quiz.ini.d/20-closed.ini", "нет прав (Permission denied)")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(
        told("quiz.ini.d/30-gone.ini", "нет такого файла или папки (No such file or directory)")))
        << lines[2].toStdString();

    // A command says it on its standard error, even one that keeps Qt's own notes back.
    const QByteArray tool = QFile::encodeName(runnableByOthers(QStringLiteral(QUIZ_QUESTIONS_TOOL)));
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const int commandCode = runInChild([&] {
        ::close(err[0]);
        if (!dropToNobody() || ::dup2(err[1], STDERR_FILENO) < 0)
            return 10;
        ::setenv("QUIZ_TEST_SETTINGS_FILE", QFile::encodeName(ini).constData(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(tool.constData(), tool.constData(), "backups", static_cast<char*>(nullptr));
        return 11;
    });
    ::close(err[1]);
    const QString stderrText = QString::fromUtf8(readAll(err[0]));
    ::close(err[0]);
    EXPECT_NE(commandCode, 10);
    EXPECT_NE(commandCode, 11);
    EXPECT_TRUE(stderrText.contains(told("quiz.ini", "нет прав (Permission denied)")))
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(told("quiz.ini.d/20-closed.ini", "нет прав (Permission denied)")))
        << stderrText.toStdString();
}
