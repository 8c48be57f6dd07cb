// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz window's questions in a protected exam: a client of the judge on its Unix socket.
// The judge keeps the running attempt per account, so a connection lost (the judge restarted)
// is made again at the next step, within the same 5 s, and the step goes on as if nothing had
// happened. A judge that stays away, refuses, or does not answer within 5 s fails the step with
// the message asking for the teacher, and the window's file then counts as not open.

#include "core/exam/QuestionSource.h"
#include "core/judge/Protocol.h"

#include <QDeadlineTimer>
#include <functional>
#include <optional>

namespace judge {

QString unavailableText();

class JudgeSource final : public exam::QuestionSource
{
public:
    using TypedName = exam::TypedName;

    explicit JudgeSource(QString socketPath, int timeoutMs = 5000);
    ~JudgeSource() override;

    // Asked at the start of each attempt: the name typed (empty when none is asked), or none when
    // the pupil declined, and then no attempt begins.
    void setNameAsker(std::function<std::optional<TypedName>()> ask) { m_askName = std::move(ask); }

    void open() override;
    void close() override;
    bool questionFollows() override;
    void readQuestion(TQuestionRec& into) override;
    exam::Verdict judge(const TQuestionRec& shown, int answer) override;
    std::optional<exam::Totals> totals() override { return m_totals; }
    bool recordsHere() const override { return false; }
    bool declined() const override { return m_declined; }
    QString fileName() const override { return m_path; }
    std::optional<qint64> timeLeftMs() const override { return m_timeLeft; }
    bool timeIsUp() const override { return m_timeIsUp; }
    std::optional<exam::Totals> counters() const override { return m_counters; }
    // Asks the judge where the attempt stands, for an idle window: false when it has ended
    // (the next step gets its End).
    bool stillRunning() override;
    bool keepsAttempt() const override { return m_inAttempt; }

    const QString& socketPath() const { return m_path; }

private:
    Message ask(const Message& request);
    std::optional<Message> tryAsk(const Message& request);
    bool exchange(const Message& request, Message& reply, const QDeadlineTimer& deadline);
    bool connectNow();
    [[noreturn]] void unavailable();
    void disconnect();

    QString m_path;
    int m_timeoutMs;
    int m_fd = -1;
    bool m_open = false;
    bool m_inAttempt = false;
    bool m_declined = false;
    bool m_awaitingAnswer = false;          // the judge showed a question and awaits its answer
    int m_onScreen = 0;                     // the number in the attempt of the question shown, not answered
    int m_lastSeq = 0;                      // the number of the last question the judge sent
    std::optional<exam::Totals> m_counters; // as the last question or verdict gave them
    std::optional<Message> m_question;
    std::optional<int> m_failure;
    std::optional<exam::Totals> m_totals;
    std::optional<qint64> m_timeLeft;
    bool m_timeIsUp = false;
    std::function<std::optional<TypedName>()> m_askName;
};

} // namespace judge
