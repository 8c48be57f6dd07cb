// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a process: what its command line and its environment do to it.

#include "app/Startup.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Starts from the test runner's own environment, so paths and locale reach the program as usual.
// QT_QPA_PLATFORM goes along with the two display variables: a runner that sets it to offscreen
// would let the program start with no display at all.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Offscreen, with its settings in the test's folder (the tests' build reads no other).
QProcessEnvironment offscreenIn(const TempFolder& folder)
{
    // Built on the stripped environment, so the platform set below is the one the program gets,
    // whatever the runner had chosen.
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), folder.file(QStringLiteral("quiz.ini")));
    return env;
}
} // namespace

TEST(Startup, WithoutADisplayItSaysSoAndHowToRunIt)
{
    QProcess p;
    // Must come before start(), which hands the environment to the child.
    p.setProcessEnvironment(withoutDisplay());
    p.start(QStringLiteral(QUIZ_PROGRAM), {});
    // False on a timeout and also when the program could not be started; stopping here keeps the
    // exit code below from being read off a run that never ended.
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
    // The same object can start again because the first run has ended; it keeps the environment
    // set above.
    p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("Использование: Quiz"));
}

TEST(Startup, IgnoresItsCommandLineQtsOwnOptionsIncluded)
{
    TempFolder folder;
    QProcess p;
    p.setProcessEnvironment(offscreenIn(folder));
    // The file name in the arguments is relative, so if the program made such a file it would land
    // in this folder, where the last check looks.
    p.setWorkingDirectory(folder.path());
    // Were "-platform" read, the program would stop at once for want of that platform.
    p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                                           QStringLiteral("tovi.rec"), QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Here the timeout is the success: false means the program still runs after 1.5 seconds. Had
    // "--help" been heeded from its last place, the program would have printed its text and ended.
    EXPECT_FALSE(p.waitForFinished(1500)) << "it stopped: " << p.readAllStandardError().toStdString();
    // The program would run on by itself; it is killed and waited for before the folder is looked
    // at.
    p.kill();
    p.waitForFinished(5000);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec"))))
        << "start-up touches no questions file";
}

TEST(Startup, FailureTextNamesTheKindTheProgramAndTheMessage)
{
    // The full stop is added just where the message lacks one: "File not found" gains it, "Конец."
    // keeps the one it has.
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
        EXPECT_EQ(app::startupFailureText(QString::fromUtf8(c.kind), QStringLiteral("/usr/bin/Quiz"),
                                          QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.text));
    }
}

TEST(Startup, ADisplayThatNobodyAnswersIsSaidSoAndEndsWithOne)
{
    // Looks for a display number with no server socket in the usual X11 place: if X977 and X978
    // exist, the display becomes ":979".
    int number = 977;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    const QString display = QStringLiteral(":%1").arg(number);
    TempFolder folder;
    // DISPLAY alone is put back. QT_QPA_PLATFORM stays out, or it could steer Qt away from the
    // dead display.
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), folder.file(QStringLiteral("quiz.ini")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUIZ_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(10000));
    // Qt aborts when it can start no platform plugin, which QProcess reports as CrashExit; the
    // exit code below has a meaning for a normal exit only.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "not Qt's abort";
    EXPECT_EQ(p.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("There is no display"))) << said.toStdString();
    EXPECT_TRUE(said.contains(display)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("platform plugin"))) << "Qt's own account is kept back";
}

TEST(Startup, TerminationSignalsEndTheProgramWithZero)
{
    for (int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo);
        TempFolder folder;
        QProcess p;
        p.setProcessEnvironment(offscreenIn(folder));
        p.setWorkingDirectory(folder.path());
        p.start(QStringLiteral(QUIZ_PROGRAM), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The second's wait gives the program time to set up its signal handling, and shows that
        // it does not end by itself, which could pass for an answer to the signal.
        ASSERT_FALSE(p.waitForFinished(1000)) << "it stopped: " << p.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(p.processId()), signo);
        ASSERT_TRUE(p.waitForFinished(10000));
        // A signal left to its default action kills the process, and that would show here as
        // CrashExit.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(p.exitCode(), 0);
    }
}
