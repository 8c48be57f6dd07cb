#include "shell/ResultsSetup.h"

#include "quiz/Ans.h"
#include "quiz/PupilDialog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shell {
namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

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

void ResultsSetup::catchEndSignals()
{
    // The handler only writes a byte; the quit itself runs in the event loop.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_signals = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signals.get(), &QSocketNotifier::activated, qApp, [] {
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
