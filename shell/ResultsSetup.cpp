/*
 * Ties a results recorder to the life of the application: pending results are sent once the event
 * loop runs and again after a window's first paint, and unfinished attempts are closed on quit or
 * when this object is destroyed. With the store off no recorder exists, and the other methods
 * return at once. SIGTERM, SIGHUP and SIGINT go through a pipe: the handler writes a byte, a
 * notifier reads it in the event loop and calls quit, and aboutToQuit then reaches the recorder.
 */
#include "shell/ResultsSetup.h"

#include "quiz/Ans.h"
#include "quiz/PupilDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <utility>

namespace shell {
namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    // A signal handler may call few functions; write() is one of them. If the pipe is full the
    // byte is lost, which does no harm, since unread bytes already wake the notifier.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Waits for a window's first paint, then queues `then` once.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget* window, std::function<void()> then) : m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // The exchange empties m_then, so a further paint queues nothing. Queued, the call
            // runs after this paint is done, not inside it.
            QMetaObject::invokeMethod(qApp, std::exchange(m_then, nullptr), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

ResultsSetup::ResultsSetup(results::Settings settings)
{
    if (settings.store == results::StoreKind::Off)
        return;
    m_recorder = std::make_unique<results::Recorder>(std::move(settings));
    results::Recorder* recorder = m_recorder.get();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [recorder] { recorder->finishUnfinished(); });
    QMetaObject::invokeMethod(
        qApp, [recorder] { recorder->sendPending(); }, Qt::QueuedConnection);
    catchEndSignals();
}

ResultsSetup::~ResultsSetup()
{
    if (m_recorder)
        m_recorder->finishUnfinished();
    if (m_signals) {
        // The handlers go first: a signal arriving later must not write to a closed descriptor.
        // The notifier goes next, before the descriptor it watches is closed.
        for (int s : {SIGTERM, SIGHUP, SIGINT})
            std::signal(s, SIG_DFL);
        m_signals.reset();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void ResultsSetup::attach(TAnsForm* form)
{
    if (!m_recorder || !form)
        return;
    form->setAttemptObserver(m_recorder.get());
    m_recorder->setPupilAsker([form] { return quiz::askPupilName(form); });
}

void ResultsSetup::sendAfterFirstPaint(QWidget* mainWindow)
{
    if (!m_recorder || !mainWindow)
        return;
    results::Recorder* recorder = m_recorder.get();
    m_paintWatch = std::make_unique<FirstPaint>(mainWindow, [recorder] { recorder->sendPending(); });
}

void ResultsSetup::catchEndSignals()
{
    // The handler only writes a byte; the quit itself runs in the event loop.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_signals = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signals.get(), &QSocketNotifier::activated, qApp, [] {
        // Empties the pipe, or the notifier would fire again. The read end does not block, so the
        // loop stops when nothing is left.
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
}

} // namespace shell
