// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultsSetup.h"

#include "app/SessionEnd.h"
#include "core/judge/ExamSettings.h"
#include "core/runtime/Installation.h"
#include "windows/quiz/Ans.h"
#include "windows/quiz/PupilDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <utility>

// Linked into the tests' programs; the quiz program finds it in the recording module instead.
extern "C" results::Recording* quiz_make_recording(const results::Settings& settings) __attribute__((weak));

namespace app {
namespace {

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
            QMetaObject::invokeMethod(qApp, std::exchange(m_then, nullptr), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// The recording module's entry: in the program itself when linked in (the tests), else in
// recording.so, installed where the package puts it relative to the program
// (QUIZ_RECORDING_MODULE) or, in a build tree, beside it.
results::MakeRecording* findMakeRecording()
{
    if (quiz_make_recording)
        return quiz_make_recording;
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    QString tried;
    for (const QString& file :
         {folder + QStringLiteral(QUIZ_RECORDING_MODULE), folder + QStringLiteral("recording.so")}) {
        if (void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* make = ::dlsym(module, results::kMakeRecording))
                return reinterpret_cast<results::MakeRecording*>(make);
        }
        tried += QStringLiteral("\n  ") + QString::fromLocal8Bit(::dlerror());
    }
    std::fprintf(stderr, "quiz: results are not kept: the recording module does not load:%s\n",
                 qPrintable(tried));
    return nullptr;
}

} // namespace

// What the recorder is made of, and the recorder once made; shared with what may outlive the
// set-up (the exit hook, a queued send).
struct ResultsSetup::Lazy
{
    results::Settings settings;
    std::function<results::PupilAnswer()> askPupil;
    bool made = false;
    std::unique_ptr<results::Recording> recorder;

    results::Recording* get()
    {
        if (made)
            return recorder.get();
        made = true;
        static results::MakeRecording* const make = findMakeRecording();
        if (!make)
            return nullptr;
        try {
            recorder.reset(make(settings));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quiz: results are not kept: %s\n", e.what());
            return nullptr;
        }
        if (askPupil)
            recorder->setPupilAsker(askPupil);
        return recorder.get();
    }
};

namespace {

// Passes the window's reports on to the recorder, made at the first. After each attempt's start
// and end the exit handler is registered anew, so that it runs before the statics the recorder
// has made so far (its module's, and the store's, made at an attempt's end) are destroyed,
// should the display go away.
class KeptAtExit : public exam::AttemptObserver
{
public:
    explicit KeptAtExit(std::shared_ptr<ResultsSetup::Lazy> lazy) : m_lazy(std::move(lazy)) {}

    bool attemptStarted(const QString& questionsFile) noexcept override
    {
        results::Recording* r = m_lazy->get();
        const bool begun = !r || r->attemptStarted(questionsFile);
        runHooksAtExit();
        return begun;
    }
    void questionRead(int asked, int recordNo, QByteArrayView record) noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->questionRead(asked, recordNo, record);
    }
    void questionUnreadable(int asked, int recordNo) noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->questionUnreadable(asked, recordNo);
    }
    void questionAnswered(int answer, bool right) noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->questionAnswered(answer, right);
    }
    void attemptOptions(const QString& described) noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->attemptOptions(described);
    }
    void attemptTimedOut() noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->attemptTimedOut();
    }
    void attemptFinished(int asked, int right, int mark) noexcept override
    {
        if (results::Recording* r = m_lazy->get())
            r->attemptFinished(asked, right, mark);
        runHooksAtExit();
    }

private:
    std::shared_ptr<ResultsSetup::Lazy> m_lazy;
};

} // namespace

ResultsSetup::ResultsSetup(results::Settings settings, bool protectedExam) : m_askName(settings.askName)
{
    // In a protected exam the judge records every attempt: the pupil's program keeps no results
    // file and sends nothing, so it needs neither a local database nor a server password.
    if (protectedExam || settings.store == results::StoreKind::Off)
        return;
    m_lazy = std::make_shared<Lazy>();
    m_lazy->settings = std::move(settings);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, keepUnfinished());
}

std::unique_ptr<ResultsSetup> ResultsSetup::fromInstallation()
{
    const QString settingsFile = runtime::installationSettingsPath();
    return std::make_unique<ResultsSetup>(results::readSettings(settingsFile),
                                          !judge::readExamSettings(settingsFile).judge.isEmpty());
}

ResultsSetup::~ResultsSetup()
{
    if (m_lazy && m_lazy->recorder)
        m_lazy->recorder->finishUnfinished();
}

results::Recording* ResultsSetup::recorder() const
{
    return m_lazy ? m_lazy->get() : nullptr;
}

std::function<void()> ResultsSetup::keepUnfinished() const
{
    return [weak = std::weak_ptr<Lazy>(m_lazy)] {
        if (const auto lazy = weak.lock(); lazy && lazy->recorder)
            lazy->recorder->finishUnfinished();
    };
}

void ResultsSetup::attach(TAnsForm* form)
{
    if (!form)
        return;
    // In a protected exam the typed name goes to the judge, beside the account's own; closing
    // the dialog, or the program ending meanwhile, begins no attempt.
    if (m_askName)
        form->setNameAsker([form]() -> std::optional<TAnsForm::TypedName> {
            const results::PupilAnswer answer = quiz::askPupilName(form);
            if (!answer.name || answer.programEnding)
                return std::nullopt;
            return TAnsForm::TypedName{answer.name->name, answer.name->group};
        });
    if (!m_lazy)
        return;
    m_observer = std::make_unique<KeptAtExit>(m_lazy);
    form->setAttemptObserver(m_observer.get());
    m_lazy->askPupil = [form] { return quiz::askPupilName(form); };
    if (m_lazy->recorder)
        m_lazy->recorder->setPupilAsker(m_lazy->askPupil);
}

void ResultsSetup::sendAfterFirstPaint(QWidget* mainWindow)
{
    if (!m_lazy || !mainWindow)
        return;
    m_paintWatch = std::make_unique<FirstPaint>(mainWindow, [weak = std::weak_ptr<Lazy>(m_lazy)] {
        if (const auto lazy = weak.lock()) {
            if (results::Recording* r = lazy->get())
                r->sendPending();
            runHooksAtExit(); // after the statics of the module just loaded
        }
    });
}

} // namespace app
