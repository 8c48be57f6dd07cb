// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Results recording for the running program, made from the installation's settings and given
// to the quiz window. With recording off nothing is made, and the windows run exactly as they
// do alone. Start-up pays nothing for it: the recorder is made, and its module loaded, when
// first needed (attempts left pending by an earlier run are sent once the main window has been
// painted), and the database is opened at the first attempt's end. An attempt still running when the program
// ends is kept as unfinished: at the application's quit, which a session's end or SIGTERM, SIGHUP or SIGINT
// bring about.

#include "core/results/Recording.h"

#include <functional>
#include <memory>

class QObject;
class TAnsForm;
class QWidget;

namespace app {

class ResultsSetup
{
public:
    // In a protected exam (`[exam] judge=`) nothing is recorded here: the judge does it.
    explicit ResultsSetup(results::Settings settings, bool protectedExam = false);
    ~ResultsSetup();
    ResultsSetup(const ResultsSetup&) = delete;
    ResultsSetup& operator=(const ResultsSetup&) = delete;

    // Gives the quiz window its observer and, when asked for, the pupil's name dialog.
    void attach(TAnsForm* form);
    // Sends attempts left pending by an earlier run once `mainWindow` has been painted.
    void sendAfterFirstPaint(QWidget* mainWindow);
    // Keeps an attempt still running as unfinished; safe to call after this object is gone.
    std::function<void()> keepUnfinished() const;
    // The recorder, made now if it was not yet; null with recording off or its module missing.
    results::Recording* recorder() const;

    // As the installation's settings say: its results settings, and whether a judge keeps them.
    static std::unique_ptr<ResultsSetup> fromInstallation();

    // The recorder's making, put off to its first use (ResultsSetup.cpp).
    struct Lazy;

private:
    bool m_askName = false;
    std::shared_ptr<Lazy> m_lazy;
    std::unique_ptr<exam::AttemptObserver> m_observer;
    std::unique_ptr<QObject> m_paintWatch;
};

} // namespace app
