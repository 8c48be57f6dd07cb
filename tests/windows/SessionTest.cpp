// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a run that do not come from the main window: a quit from the platform or the
// session manager, and the signals the system sends. Each ends the event loop as the main
// window's close does, runs no window's close handler, and the shutdown then closes the files.

#include "core/results/LocalStore.h"
#include "support/Program.h"
#include "support/Records.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <optional>
#include <utility>

namespace {

// How many descriptors of this process have the questions file open.
int openQuestionFiles()
{
    int n = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget().endsWith(QStringLiteral("/tovi.rec")))
            ++n;
    }
    return n;
}

int g_hookRuns = 0;

class SessionEnd : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        static const bool registered = [] {
            app::atShutdown([] { ++g_hookRuns; });
            return true;
        }();
        (void)registered;
        writeQuestions(numberedQuestions(3));
        AnsForm->showForm();
        ASSERT_EQ(openQuestionFiles(), 1) << "the quiz window holds the file";
    }

    // Runs the program's event loop until `end` ends it; a loop that ignores it ends with 7.
    int runUntil(const std::function<void()>& end)
    {
        QTimer::singleShot(0, end);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(5000);
        return app::runEventLoop();
    }

    void expectCleanEnd(int code)
    {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(AnsForm->isVisible()) << "no close handler ran";
        const int before = g_hookRuns;
        app::shutdown();
        EXPECT_EQ(g_hookRuns, before + 1) << "the shutdown hook ran once";
        EXPECT_EQ(AnsForm, nullptr);
        EXPECT_EQ(openQuestionFiles(), 0) << "the file is closed";
    }
};

} // namespace

TEST_F(SessionEnd, AQuitFromThePlatformEndsTheRun)
{
    // The way a session manager's "die" and the platform's quit reach the program; Qt first
    // asks every window to close, and every window but the main one refuses.
    expectCleanEnd(runUntil([] { QCoreApplication::quit(); }));
}

TEST_F(SessionEnd, TerminationSignalsEndTheRun)
{
    for (int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo);
        if (!AnsForm) {
            app::createWindows();
            AnsForm->showForm();
        }
        expectCleanEnd(runUntil([signo] { ::raise(signo); }));
        struct sigaction now = {};
        ::sigaction(signo, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "the handler is gone with the loop";
    }
}

namespace {

// A command's standard output, run against `display`.
QByteArray onDisplay(const QString& display, const QString& command, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(command, arguments);
    if (!p.waitForFinished(10000))
        p.kill();
    return p.readAllStandardOutput();
}

// The id and place of the shown window of `pid` that has this size, once it is there.
std::optional<std::pair<QString, QPoint>> shownWindow(const QString& display, qint64 pid, QSize size)
{
    for (int tries = 0; tries < 200; ++tries) {
        const QByteArray ids = onDisplay(display, QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(pid)});
        for (const QByteArray& id : ids.split('\n')) {
            if (id.isEmpty())
                continue;
            QMap<QByteArray, int> geometry;
            for (const QByteArray& line : onDisplay(display, QStringLiteral("xdotool"),
                                                    {QStringLiteral("getwindowgeometry"),
                                                     QStringLiteral("--shell"), QString::fromLatin1(id)})
                                              .split('\n')) {
                const qsizetype eq = line.indexOf('=');
                if (eq > 0)
                    geometry[line.left(eq)] = line.mid(eq + 1).toInt();
            }
            if (QSize(geometry.value("WIDTH"), geometry.value("HEIGHT")) == size)
                return std::pair{QString::fromLatin1(id), QPoint(geometry.value("X"), geometry.value("Y"))};
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

void clickAt(const QString& display, QPoint at)
{
    onDisplay(display, QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
               QStringLiteral("click"), QStringLiteral("1")});
}

// What a part of a window shows, as picture bytes.
QByteArray shot(const QString& display, const QString& window, const QRect& part)
{
    return onDisplay(
        display, QStringLiteral("import"),
        {QStringLiteral("-window"), window, QStringLiteral("-crop"),
         QStringLiteral("%1x%2+%3+%4").arg(part.width()).arg(part.height()).arg(part.x()).arg(part.y()),
         QStringLiteral("png:-")});
}

} // namespace

// The X server goes away with the session while a pupil is in the middle of a quiz: the program
// ends by itself, and what was answered so far is kept as an unfinished attempt.
TEST(LostDisplay, EndsTheProgramAndKeepsTheUnfinishedAttempt)
{
    TempFolder work;
    work.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    work.write(QStringLiteral("quiz.ini"), "[results]\nstore=sqlite\n");
    QTemporaryDir data;

    QProcess xvfb; // a server of its own; the test's end stops it, whatever happened
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForReadyRead(10000)) << "Xvfb did not start";
    const QString display = QStringLiteral(":") + QString::fromLatin1(xvfb.readAllStandardOutput().trimmed());

    QProcess quiz;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), work.file(QStringLiteral("quiz.ini")));
    quiz.setProcessEnvironment(env);
    quiz.setWorkingDirectory(work.path());
    quiz.start(QStringLiteral(QUIZ_PROGRAM), {});
    ASSERT_TRUE(quiz.waitForStarted(10000));

    // "Вопрос" on the main window, then the first question on the quiz window.
    const auto main = shownWindow(display, quiz.processId(), QSize(573, 214));
    ASSERT_TRUE(main) << quiz.readAllStandardError().toStdString();
    clickAt(display, main->second + QPoint(111, 64));
    const auto ans = shownWindow(display, quiz.processId(), QSize(435, 338));
    ASSERT_TRUE(ans) << quiz.readAllStandardError().toStdString();
    const QRect title(0, 0, 300, 60);
    QByteArray before, last; // once the window has been painted: two looks alike
    const auto settled = [&] { return !before.isEmpty() && before == last; };
    for (int tries = 0; tries < 100 && !settled(); ++tries) {
        if (tries > 0)
            QThread::msleep(50);
        last = std::exchange(before, shot(display, ans->first, title));
    }
    ASSERT_TRUE(settled()) << "the quiz window was never painted twice alike";
    clickAt(display, ans->second + QPoint(102, 292));
    bool shown = false;
    for (int tries = 0; tries < 100 && !shown; ++tries) {
        shown = shot(display, ans->first, title) != before;
        if (!shown)
            QThread::msleep(50);
    }
    ASSERT_TRUE(shown) << "the first question did not appear";

    xvfb.kill();
    xvfb.waitForFinished(10000);
    ASSERT_TRUE(quiz.waitForFinished(10000)) << "the program went on without its display";
    EXPECT_EQ(quiz.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_EQ(quiz.exitCode(), 1) << "the code for a program without a display";

    const std::vector<results::Attempt> kept =
        results::LocalStore(data.filePath(QStringLiteral("velt/results.sqlite"))).kept();
    ASSERT_EQ(kept.size(), 1u) << quiz.readAllStandardError().toStdString();
    EXPECT_FALSE(kept[0].finished);
    EXPECT_EQ(kept[0].asked, 1);
}
