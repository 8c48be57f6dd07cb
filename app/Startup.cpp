// SPDX-License-Identifier: GPL-3.0-or-later
// The composition root: creates the four windows, hidden, and runs the program from start to exit
// code. Everything that knows all four windows lives here and nowhere below.

#include "app/Startup.h"

#include "app/ResultsSetup.h"
#include "app/SessionEnd.h"
#include "core/judge/SourceChoice.h"
#include "core/questions/FileAdvice.h"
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
#include <QStyleFactory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace app {

void createWindows()
{
    MainForm = new TMainForm;
    MainForm->winId(); // the main window's own window exists from the start, still hidden
    DataForm = new TDataForm;
    AnsForm = new TAnsForm;
    AnsForm->setSourceChooser(judge::chooseSource);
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
    toolkit::prepareMessageBox(box);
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

} // namespace

void shutdown()
{
    runShutdownHooksNow();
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
    // The windows' only I/O failures are the questions file's: the box says what to do about them.
    toolkit::setFailureAdvice([](const Exception& failure) {
        const auto* io = dynamic_cast<const EInOutError*>(&failure);
        return io ? questions::adviceFor(io->code(), questions::questionsFileName()) : QString();
    });
}

int runProgram(int argc, char** argv)
{
    // Answered before anything of Qt starts, so they need no display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        // The settings file named is the one this build reads.
        const QByteArray help =
            QString::fromUtf8("Использование: Quiz [--help | --version]\n"
                              "Опрос учеников по вопросам с вариантами ответов, с редактором вопросов для\n"
                              "учителя, который открывается паролем (его задаёт команда quiz-password).\n"
                              "Вопросы берутся из файла tovi.rec в папке вопросов, которую называют\n"
                              "настройки компьютера (%1), а без неё — в текущей папке.\n"
                              "\n"
                              "  --help     показать эту справку\n"
                              "  --version  показать версию\n"
                              "Другие параметры командной строки не учитываются.\n"
                              "\n"
                              "Код выхода: 0, когда закрыто главное окно; 1, когда нет дисплея или окна\n"
                              "не удалось создать.\n")
                .arg(runtime::installationSettingsPath())
                .toUtf8();
        std::fputs(help.constData(), stdout);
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
    runHooksAtExit();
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
    const std::unique_ptr<ResultsSetup> recording = ResultsSetup::fromInstallation();
    recording->attach(AnsForm);
    recording->sendAfterFirstPaint(MainForm);
    // Also when the program ends without its event loop returning (the display went away).
    atShutdown(recording->keepUnfinished());

    MainForm->showForm();
    MainForm->BitBtn1->setFocus(Qt::ActiveWindowFocusReason);
    runEventLoop();
    shutdown();
    return 0;
}

} // namespace app
