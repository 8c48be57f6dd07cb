// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's running attempts, one per account and test, whichever connection takes the steps.
// An attempt is kept in the store from its start, each judgement before the pupil hears it, so
// a window or a judge killed at any moment costs nothing told: the next connection of the
// account goes on at the next question, the deadline standing. One connection holds an attempt
// at a time; another of the same account is refused while the holder is there, and takes it
// over once the holder has been silent for the hold's silence (5 minutes).

#include "core/exam/AttemptEngine.h"
#include "core/exam/ExamClock.h"
#include "core/judge/MemoryWatch.h"
#include "core/judge/TestFiles.h"
#include "core/results/Attempt.h"
#include "core/results/RunningAttempts.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace judge {

// A connection that holds an attempt: told when another takes it over.
class AttemptHolder
{
public:
    virtual ~AttemptHolder() = default;
    virtual void noteTakenOver() = 0;
};

// Where the judge keeps attempts, running and ended, and how it counts them for the limit.
class Keeper
{
public:
    virtual ~Keeper() = default;
    // Attempts of `login` on the test recorded or running, and further ones a teacher granted.
    virtual int taken(const QString& login, const QString& testSha256) = 0;
    virtual int granted(const QString& login, const QString& testSha256) = 0;
    // One more attempt of `login` on the test, granted by the teacher `by`.
    virtual void grant(const QString& login, const QString& testSha256, const QString& by) = 0;
    // Each throws when the store cannot be written, and then nothing is changed.
    virtual void begin(const results::RunningAttempt& attempt) = 0;
    virtual void judged(const QUuid& id, const std::vector<exam::Judgement>& steps, qint64 seenMs) = 0;
    virtual void finish(const results::Attempt& attempt) = 0;
    virtual std::vector<results::RunningAttempt> running() = 0;
};

struct ExamOptions
{
    QString questionsFile; // as the installation names it
    // The installation's settings, whose group "exam" the test's own exam options give way to
    // (core/exam/ExamPlan.h); empty: the test's own alone.
    QString settingsFile;
    int attemptsLimit = 0; // 0 for no limit
    // The group whose members may grant attempts, by their accounts' groups.
    QString teachersGroup = QStringLiteral("velt-teachers");
    QString host;
    QString recordedBy;
    // How long an attempt without a time limit waits for a window before it is recorded
    // unfinished, and how long a silent holder keeps an attempt from another connection.
    qint64 resumeMs = 30 * 60'000;
    qint64 holdSilenceMs = 5 * 60'000;
    // Above this share of the memory the unit may use, new attempts are refused.
    double memoryShare = 0.75;
    // The cgroup file system the memory is read from (/sys/fs/cgroup); empty: none is watched.
    QString cgroupRoot;
};

struct LiveAttempt
{
    results::Attempt header;
    exam::AttemptEngine engine;
    std::optional<qint64> deadlineWallMs;
    std::optional<qint64> endsAt; // on the table's steady clock
    AttemptHolder* holder = nullptr;
    qint64 holderSeen = 0; // the holder's last frame, on the steady clock
    qint64 seenAt = 0;     // the last step of any window, on the steady clock
    qint64 resumeMs = 0;   // the wait for a window it began under, whatever a reload says since
};

// The end step as the window is told it.
struct EndNotice
{
    exam::Totals totals;
    bool byTime = false;
    qint64 at = 0; // when the attempt ended, on the table's steady clock
};

class AttemptTable
{
public:
    AttemptTable(ExamOptions options, Keeper& keeper, const exam::Clock& clock = exam::Clock::system());

    // The running attempts the store kept from an earlier run: those whose time is up end now.
    // Throws when the store cannot be read.
    void load();

    const ExamOptions& options() const { return m_options; }
    // The settings reloaded: new attempts take these, running ones keep what they began under.
    void setLimits(int attemptsLimit, qint64 resumeMs);
    const exam::Clock& clock() const { return m_clock; }
    TestFiles& files() { return m_files; }

    LiveAttempt* runningOf(const QString& login);
    // Begins `login`'s attempt over `test`; throws an Exception with the pupil's text when the
    // limit or the store refuses it.
    LiveAttempt& begin(const QString& login, const QString& fullName, const QString& typedName,
                       const QString& typedClass, std::shared_ptr<const exam::TestBytes> test);
    // Keeps one more attempt of `login` on the test, granted by the teacher `by`, and says
    // whether the pupil may now begin one there. Throws an Exception with the teacher's text
    // when the store cannot keep it.
    bool grant(const QString& login, const QString& testSha256, const QString& by);
    // Keeps `steps` and then applies them; throws an Exception with the pupil's text when the
    // store cannot keep them, and then nothing changed.
    void judge(LiveAttempt& live, const std::vector<exam::Judgement>& steps);
    // Records the attempt (every question judged, or `finished` false) and lets it go; throws,
    // keeping it, when the store cannot record it.
    EndNotice end(const QString& login, bool byTime, bool finished);

    // Ends the attempts whose time is up, and records unfinished those no window came back to;
    // an ended attempt's notice waits for the account's next step.
    void sweep();
    std::optional<EndNotice> takeNotice(const QString& login);
    bool hasNotice(const QString& login) const { return m_notices.count(login) != 0; }

    // `session` lets go of every attempt it holds.
    void release(const AttemptHolder* session);
    // Told when a silent holder loses its attempt to another connection.
    std::function<void(const AttemptHolder*)> onTakenOver;
    void takeOver(LiveAttempt& live, AttemptHolder* by);

    // Milliseconds the attempt has left, none without a time limit.
    std::optional<qint64> timeLeft(const LiveAttempt& live) const;
    int size() const { return static_cast<int>(m_live.size()); }

private:
    void place(results::RunningAttempt kept);

    ExamOptions m_options;
    Keeper& m_keeper;
    const exam::Clock& m_clock;
    TestFiles m_files;
    std::optional<MemoryWatch> m_memory;
    std::map<QString, std::unique_ptr<LiveAttempt>> m_live; // by login
    std::map<QString, EndNotice> m_notices;
};

// The pupil's texts.
QString attemptsUsedUpText();
QString openElsewhereText();
QString nowhereToRecordText();
QString overloadedText();
// The teacher's texts.
QString onlyTeachersGrantText(const QString& group);
QString testUnreadableText(int code);

} // namespace judge
