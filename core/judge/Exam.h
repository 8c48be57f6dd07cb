// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the judge does for one connected quiz window: the same steps the window takes over the
// questions file itself (open on show, "Вопрос", an answer, close), with the file read by the
// judge alone. The window gets the texts it shows and, only once it has answered, the verdict.
// Each step meets the same failures the window meets over the file (the I/O codes), and the
// counters run as the window's do: across closing and showing again, reset by the end step.

#include "core/exam/ExamClock.h"
#include "core/exam/ExamPlan.h"
#include "core/judge/Protocol.h"
#include "core/results/Attempt.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace judge {

// The account on the other end, as the kernel and the account database say.
struct Pupil
{
    uid_t uid = 0;
    QString login;    // the uid in digits when the account database has no name for it
    QString fullName; // the first field of the account's comment
};
Pupil pupilOf(uid_t uid);

// Where the judge keeps attempts, and how it counts them for the attempts limit.
class Keeper
{
public:
    virtual ~Keeper() = default;
    virtual void record(const results::Attempt& attempt) = 0;
    // Attempts recorded for `login` on the test, and further attempts a teacher granted there.
    virtual int taken(const QString& login, const QString& testSha256) = 0;
    virtual int granted(const QString& login, const QString& testSha256) = 0;
};

struct ExamOptions
{
    QString questionsFile; // as the installation names it
    // The installation's settings, whose group "exam" the test's own exam options give way to
    // (core/exam/ExamPlan.h); empty: the test's own alone.
    QString settingsFile;
    int attemptsLimit = 0; // 0 for no limit
    QString host;
    QString recordedBy;
};

// The time limits of the attempts running, per account and test, for the whole judge: an attempt
// cut short (its window gone) leaves its end standing, and the account's next attempt on the
// test before then runs to the same end. An attempt's end step lets its end go.
class AttemptClocks
{
public:
    explicit AttemptClocks(const exam::Clock& clock = exam::Clock::system()) : m_clock(clock) {}
    qint64 nowMs() const { return m_clock.nowMs(); }
    // When the attempt `login` begins on the test with `minutes` ends: the standing end, if one
    // is still ahead, else `minutes` from now.
    qint64 endFor(const QString& login, const QString& testSha256, int minutes);
    void release(const QString& login, const QString& testSha256);

private:
    const exam::Clock& m_clock;
    std::map<std::pair<QString, QString>, qint64> m_ends;
};

// The whole questions file as the judge read it, with its fingerprint.
struct TestFile
{
    QByteArray bytes;
    QString sha256;
};

class ExamSession
{
public:
    ExamSession(Pupil pupil, const ExamOptions& options, Keeper& keeper,
                AttemptClocks& clocks = sharedClocks());
    ExamSession(const ExamSession&) = delete;
    ExamSession& operator=(const ExamSession&) = delete;

    // The reply to a window's message; an Error reply (fault Sequence) for a message that makes
    // no sense now, after which the connection is to be closed.
    Message handle(const Message& request);
    // The window has gone: an attempt still running is recorded unfinished.
    void disconnected() noexcept;
    // At the time limit, ends the running attempt as the end step would, the questions not
    // answered counted wrong, and records it; the window's next Next or Answer gets its End.
    void endIfTimeIsUp() noexcept;
    // The judges' clocks in this process, on the system's clock.
    static AttemptClocks& sharedClocks();

    const Pupil& pupil() const { return m_pupil; }
    bool attemptRunning() const { return m_attempt.has_value(); }
    // Holding the file open for a shown window, or in an attempt: a pupil may think for long.
    bool inExam() const { return m_open || m_attempt.has_value(); }

private:
    Message open();
    Message next();
    Message answer(int n);
    Message close();
    Message startAttempt();
    Message question(const TQuestionRec& rec, const TQuestionRec& shown, int recordNo);
    Message endStep();
    Message timeLeft() const;
    void record(results::Attempt attempt) noexcept;

    Pupil m_pupil;
    const ExamOptions& m_options;
    Keeper& m_keeper;
    AttemptClocks& m_clocks;
    QString m_typedName, m_typedClass;

    // The file as the last successful show opened it, and the place in it.
    std::shared_ptr<const TestFile> m_file;
    bool m_open = false;
    qsizetype m_position = 0;
    int m_recordNo = 0;

    // The window's counters and the question on screen.
    std::uint16_t m_asked = 0;
    std::uint16_t m_right = 0;
    std::uint8_t m_rightAnswer = 0;
    std::array<bool, 5> m_answerable{};

    std::optional<results::Attempt> m_attempt;
    std::shared_ptr<const TestFile> m_attemptFile;
    // Under exam options, the attempt's plan (m_position then counts its questions) and the
    // question on screen as the plan placed it; the pupil's process never holds either.
    std::optional<exam::AttemptPlan> m_plan;
    exam::PlannedQuestion m_planned;
    std::uint8_t m_ownRightAnswer = 0;
    // The running attempt's end on the judges' clock, when it has a time limit, and the End the
    // time limit gave that the window has not yet been told.
    std::optional<qint64> m_endsAt;
    std::optional<Message> m_timedOut;
};

// The message the window shows when the attempts limit refuses a new attempt.
QString attemptsUsedUpText();

} // namespace judge
