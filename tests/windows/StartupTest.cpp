// The program as a process: what its command line and its environment do to it.

#include "shell/Startup.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}
} // namespace

TEST(Startup, WithoutADisplayItSaysSoAndHowToRunIt)
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(QUIZ_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("xvfb-run -a"));
}

TEST(Startup, AnswersHelpAndVersionWithoutADisplay)
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Quiz (Velt quiz) "));
    p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Использование: Quiz"));
}

TEST(Startup, IgnoresItsCommandLineQtsOwnOptionsIncluded)
{
    TempFolder folder;
    QProcess p;
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    // Were "-platform" read, the program would stop at once for want of that platform.
    p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                                           QStringLiteral("tovi.rec"), QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForStarted(10000));
    EXPECT_FALSE(p.waitForFinished(1500)) << "it stopped: " << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished(5000);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec"))))
        << "start-up touches no questions file";
}

TEST(Startup, FailureTextNamesTheKindTheProgramAndTheMessage)
{
    const struct
    {
        const char* kind;
        const char* message;
        const char* text;
    } cases[] = {
        {"EInOutError", "File not found", "Exception EInOutError in module /usr/bin/Quiz.\nFile not found."},
        {"std::bad_alloc", "std::bad_alloc",
         "Exception std::bad_alloc in module /usr/bin/Quiz.\nstd::bad_alloc."},
        {"Exception", "Конец.", "Exception Exception in module /usr/bin/Quiz.\nКонец."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(shell::startupFailureText(QString::fromUtf8(c.kind), QStringLiteral("/usr/bin/Quiz"),
                                            QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.text));
    }
}
