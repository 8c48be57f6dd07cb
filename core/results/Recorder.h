// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds each attempt from what the quiz window reports and keeps it when it ends: in the local
// SQLite database, or first there as pending and then on the school's server, sent by a
// background thread so the window never waits for the network. A failure never reaches the
// window: it is logged (standard error) and, where the local database works, counted there for
// "quiz-results status".

#include "core/results/Attempt.h"
#include "core/results/Recording.h"
#include "core/results/Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace results {

class LocalStore;
class OutboxSender;

struct Identity
{
    QString login;
    QString fullName; // the account's full name (first field of its comment)
    QString host;
};
Identity currentIdentity();

class Recorder : public Recording
{
public:
    // Without an identity the account's is looked up at the first attempt's start, not at the
    // program's.
    explicit Recorder(Settings settings);
    Recorder(Settings settings, Identity identity);
    ~Recorder() override;

    // Asked at the start of each attempt when the settings say so; no name (the pupil closed the
    // dialog) or the program's end means no attempt: nothing is recorded and no question taken.
    void setPupilAsker(std::function<PupilAnswer()> ask) override { m_askPupil = std::move(ask); }

    bool attemptStarted(const QString& questionsFile) noexcept override;
    void questionRead(int asked, int recordNo, QByteArrayView record) noexcept override;
    void questionUnreadable(int asked, int recordNo) noexcept override;
    void questionAnswered(int answer, bool right) noexcept override;
    void attemptOptions(const QString& described) noexcept override;
    void attemptTimedOut() noexcept override;
    void attemptFinished(int asked, int right, int mark) noexcept override;

    void finishUnfinished() noexcept override;
    void sendPending() noexcept override;

    bool attemptRunning() const { return m_current.has_value(); }
    const Settings& settings() const { return m_settings; }
    // Failures seen in this run.
    int failures() const override { return m_failures; }
    // Until the thread has nothing to do (tests): a round asked for has run, and whatever the
    // local store did not take at once is kept or sent.
    void waitForSending();
    // The wall clock attempts start by (tests).
    void setWallClock(std::function<QDateTime()> now) { m_wallClock = std::move(now); }

private:
    void keep(Attempt attempt) noexcept;
    bool writeLocally(const Attempt& attempt) noexcept;
    QDateTime endOf(const Attempt& attempt) const;
    OutboxSender& sender();
    void fail(const QString& message) noexcept;

    Settings m_settings;
    std::optional<Identity> m_identity;
    std::function<PupilAnswer()> m_askPupil;
    std::optional<Attempt> m_current;
    std::unique_ptr<LocalStore> m_local; // opened at the first attempt's end
    std::unique_ptr<OutboxSender> m_sender;
    std::function<QDateTime()> m_wallClock;
    QElapsedTimer m_sinceStart; // of the running attempt
    int m_failures = 0;
};

} // namespace results
