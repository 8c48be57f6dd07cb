// SPDX-License-Identifier: GPL-3.0-or-later
// The composition root: creates the four windows, hidden, and runs the program from start to exit
// code. Everything that knows all four windows lives here and nowhere below.

#include "app/Startup.h"

#include "app/ResultsSetup.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Settings.h"
#include "core/runtime/AppTitle.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Version.h"
#include "toolkit/ErrorBox.h"
#include "toolkit/Resources.h"
#include "windows/main/Main.h"
#include "windows/preparation/Data.h"
#include "windows/preparation/Pw.h"
#include "windows/quiz/Ans.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace app {

void createWindows()
{
    MainForm = new TMainForm;
    MainForm->winId(); // the main window's own window exists from the start, still hidden
    DataForm = new TDataForm;
    AnsForm = new TAnsForm;
    PassDlg = new TPassDlg;
    // The others are the main window's own: one task bar entry for the program.
    for (TForm* w : std::initializer_list<TForm*>{DataForm, AnsForm, PassDlg})
        w->setOwner(MainForm);
    MainForm->waitForPictures();
}

void destroyWindows()
{
    for (TForm* w : std::initializer_list<TForm*>{MainForm, DataForm, AnsForm, PassDlg}) {
        if (w)
            w->hide();
    }
    delete PassDlg;
    delete AnsForm;
    delete DataForm;
    delete MainForm;
    PassDlg = nullptr;
    AnsForm = nullptr;
    DataForm = nullptr;
    MainForm = nullptr;
}

namespace {

QString failureKind(const std::exception& e)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(e).name());
}

void startupFailure(const QString& kind, const QString& message)
{
    const QString text = startupFailureText(kind, QCoreApplication::applicationFilePath(), message);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ApplicationError"));
    box.exec();
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void sayNoDisplay(const char* program, const char* where)
{
    std::fprintf(stderr,
                 "There is no display to show the program's windows on%s.\n"
                 "Run it on a desktop, or under a virtual one: xvfb-run -a %s\n",
                 where, program);
}

// While the application object comes up, Qt ends the process (abort, a core file) when no
// platform answers: a DISPLAY naming a server that is not there. That becomes the program's own
// message and exit code 1; what Qt says on the way is kept back and passed on only if it comes up.
class PlatformWatch
{
public:
    explicit PlatformWatch(const char* program)
    {
        s_program = program;
        s_previous = qInstallMessageHandler(&PlatformWatch::onMessage);
    }
    ~PlatformWatch()
    {
        qInstallMessageHandler(s_previous);
        for (const Held& m : s_held)
            s_previous(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category), m.text);
        s_held.clear();
    }
    PlatformWatch(const PlatformWatch&) = delete;
    PlatformWatch& operator=(const PlatformWatch&) = delete;

private:
    struct Held
    {
        QtMsgType type;
        const char* category;
        QString text;
    };

    static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg) {
            s_held.push_back({type, context.category, text});
            return;
        }
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray where = display.isEmpty() ? QByteArray() : ": none answers at DISPLAY=" + display;
        sayNoDisplay(s_program, where.constData());
        std::_Exit(1); // inside Qt's constructor: nothing can be unwound or torn down from here
    }

    static inline const char* s_program = "Quiz";
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<Held> s_held;
};

std::vector<std::function<void()>>& shutdownHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
bool g_loopRunning = false;

void runShutdownHooks() noexcept
{
    g_loopRunning = false;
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

// Qt ends the process with exit() when its display connection breaks (the X server went away
// with the session); the hooks still run then, with the windows as they are.
void atExit()
{
    if (g_loopRunning)
        runShutdownHooks();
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
    return QApplication::exec();
}

void shutdown()
{
    runShutdownHooks();
    destroyWindows();
}

QString startupFailureText(const QString& kind, const QString& module, const QString& message)
{
    return QStringLiteral("Exception %1 in module %2.\n%3").arg(kind, module, toolkit::errorBoxText(message));
}

void configureApplication(const QString& title)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Only the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    toolkit::setApplicationTitle(title);
    toolkit::installFontFallbacks();
}

int runProgram(int argc, char** argv)
{
    // Answered before anything of Qt starts, so they need no display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Использование: Quiz [--help | --version]\n"
                   "Опрос учеников по вопросам с вариантами ответов, с редактором вопросов для\n"
                   "учителя, который открывается паролем (его задаёт команда quiz-password).\n"
                   "Вопросы берутся из файла tovi.rec в папке вопросов, которую называют\n"
                   "настройки компьютера (/etc/xdg/velt/quiz.ini), а без неё — в текущей папке.\n"
                   "\n"
                   "  --help     показать эту справку\n"
                   "  --version  показать версию\n"
                   "Другие параметры командной строки не учитываются.\n"
                   "\n"
                   "Код выхода: 0, когда закрыто главное окно; 1, когда нет дисплея или окна\n"
                   "не удалось создать.\n",
                   stdout);
        return 0;
    }
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("Quiz");
    const char* program = argc > 0 ? argv[0] : "Quiz";
    if (!haveDisplay()) {
        sayNoDisplay(program, "");
        return 1;
    }
    // A file-size limit makes a write fail ("Disk full") instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // The program takes no arguments: not even Qt's own options are looked at.
    static char* programOnly[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    static int oneArgument = argc > 0 ? 1 : 0;
    std::optional<PlatformWatch> watch(std::in_place, program);
    QApplication app(oneArgument, programOnly);
    watch.reset();
    std::atexit(atExit);
    // The desktop entry's id: the launcher and the window are matched by it (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velt.Quiz"));
    configureApplication(runtime::applicationTitle(QCoreApplication::applicationFilePath()));

    try {
        createWindows();
    } catch (const Exception& e) {
        startupFailure(failureKind(e), e.message());
        return 1;
    } catch (const std::exception& e) {
        startupFailure(failureKind(e), QString::fromLocal8Bit(e.what()));
        return 1;
    }

    // Lives past the windows: an attempt still running at the end is kept as unfinished.
    ResultsSetup recording(results::readSettings(runtime::installationSettingsPath()));
    recording.attach(AnsForm);
    recording.sendAfterFirstPaint(MainForm);

    MainForm->showForm();
    MainForm->BitBtn1->setFocus(Qt::ActiveWindowFocusReason);
    runEventLoop();
    shutdown();
    return 0;
}

} // namespace app
