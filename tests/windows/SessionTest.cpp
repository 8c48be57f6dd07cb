// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a run that do not come from the main window: a quit from the platform or the
// session manager, and the signals the system sends. Each ends the event loop as the main
// window's close does, runs no window's close handler, and the shutdown then closes the files.

#include "support/Program.h"
#include "support/Records.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <csignal>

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
