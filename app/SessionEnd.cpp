// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a run other than the main window's close, each made the end of the event loop: a
// quit from the platform or the session manager, SIGTERM, SIGHUP and SIGINT; and the work that
// must be done however the run ends, even when the display goes away.

#include "app/SessionEnd.h"

#include "core/runtime/Failures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace app {
namespace {

// Never destroyed: the hooks may run from exit(), after the statics made since the handler's
// registration are gone (they are destroyed before it, in reverse order of their making).
std::vector<std::function<void()>>& shutdownHooks()
{
    static auto* const hooks = new std::vector<std::function<void()>>;
    return *hooks;
}
bool g_loopRunning = false;

void runShutdownHooks() noexcept
{
    for (const auto& hook : shutdownHooks()) {
        try {
            hook();
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
}

// Qt ends the process with exit(1) when its display connection breaks (the X server went away
// with the session); the hooks still run then, with the windows as they are. The process then
// ends at once with Qt's code: the rest of exit() would tear down Qt's statics under an
// application object and windows still alive on main's stack, and threads still running.
void atExit()
{
    if (!g_loopRunning)
        return;
    runShutdownHooks();
    std::fputs("quiz: the display went away; the program ended.\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

int g_signalPipe[2] = {-1, -1};

extern "C" void onEndSignal(int signo)
{
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    std::signal(signo, SIG_DFL); // a second one ends the process at once
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The ways a desktop or the system ends a program, each made the end of the event loop that the
// main window's close is: a quit from the platform or the session manager, which Qt would first
// put to every window (and every window but the main one refuses to close), and the signals.
class SessionEnd : public QObject
{
public:
    SessionEnd()
    {
        qApp->installEventFilter(this);
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, [] {
                char bytes[16];
                while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
                }
                QCoreApplication::exit(0);
            });
            struct sigaction action = {};
            action.sa_handler = onEndSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
                ::sigaction(kEndSignals[i], &action, &m_previous[i]);
        }
        // Nothing of a run is worth restoring at the next login.
        connect(qApp, &QGuiApplication::saveStateRequest, this,
                [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    }
    ~SessionEnd() override
    {
        if (m_notifier) {
            for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
                ::sigaction(kEndSignals[i], &m_previous[i], nullptr);
            m_notifier.reset();
            ::close(g_signalPipe[0]);
            ::close(g_signalPipe[1]);
            g_signalPipe[0] = g_signalPipe[1] = -1;
        }
    }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver == qApp && event->type() == QEvent::Quit) {
            QCoreApplication::exit(0);
            return true;
        }
        return false;
    }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[std::size(kEndSignals)] = {};
};

} // namespace

void atShutdown(std::function<void()> hook)
{
    shutdownHooks().push_back(std::move(hook));
}

int runEventLoop()
{
    SessionEnd sessionEnd;
    g_loopRunning = true;
    const int code = QApplication::exec();
    g_loopRunning = false;
    return code;
}

void runHooksAtExit()
{
    shutdownHooks();
    std::atexit(atExit);
}

void runShutdownHooksNow() noexcept
{
    runShutdownHooks();
}

} // namespace app
