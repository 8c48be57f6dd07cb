// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultsSetup.h"

#include "core/judge/ExamSettings.h"
#include "core/runtime/Installation.h"
#include "windows/quiz/Ans.h"
#include "windows/quiz/PupilDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <utility>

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

} // namespace

ResultsSetup::ResultsSetup(results::Settings settings, bool protectedExam) : m_askName(settings.askName)
{
    // In a protected exam the judge records every attempt: the pupil's program keeps no results
    // file and sends nothing, so it needs neither a local database nor a server password.
    if (protectedExam || settings.store == results::StoreKind::Off)
        return;
    m_recorder = std::make_shared<results::Recorder>(std::move(settings));
    results::Recorder* recorder = m_recorder.get();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [recorder] { recorder->finishUnfinished(); });
    QMetaObject::invokeMethod(
        qApp, [recorder] { recorder->sendPending(); }, Qt::QueuedConnection);
}

std::unique_ptr<ResultsSetup> ResultsSetup::fromInstallation()
{
    const QString settingsFile = runtime::installationSettingsPath();
    return std::make_unique<ResultsSetup>(results::readSettings(settingsFile),
                                          !judge::readExamSettings(settingsFile).judge.isEmpty());
}

ResultsSetup::~ResultsSetup()
{
    if (m_recorder)
        m_recorder->finishUnfinished();
}

std::function<void()> ResultsSetup::keepUnfinished() const
{
    return [weak = std::weak_ptr<results::Recorder>(m_recorder)] {
        if (const auto recorder = weak.lock())
            recorder->finishUnfinished();
    };
}

void ResultsSetup::attach(TAnsForm* form)
{
    if (!form)
        return;
    // In a protected exam the typed name goes to the judge, beside the account's own.
    if (m_askName)
        form->setNameAsker([form]() -> std::optional<TAnsForm::TypedName> {
            const std::optional<results::PupilName> typed = quiz::askPupilName(form);
            if (!typed)
                return std::nullopt;
            return TAnsForm::TypedName{typed->name, typed->group};
        });
    if (!m_recorder)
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

} // namespace app
