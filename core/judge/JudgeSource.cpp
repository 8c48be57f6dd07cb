// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/JudgeSource.h"

#include "core/judge/JudgeClient.h"
#include "core/runtime/Failures.h"

#include <QDeadlineTimer>
#include <poll.h>
#include <unistd.h>

namespace judge {
namespace {

using runtime::IoCode;

// Stands in for the questions file by asking the judge over a Unix socket, one request and one
// reply at a time through ask(). questionFollows() fetches a question and keeps it, readQuestion()
// hands it over and judge() sends the answer, so the window calls them in that order. ask()
// connects when there is no connection; a failure on the line goes to unavailable(), which drops
// the connection with the state that hung on it and throws.
Message request(Type type, int number = 0)
{
    Message m;
    m.type = type;
    m.number = static_cast<std::uint8_t>(number);
    return m;
}

} // namespace

QString unavailableText()
{
    return QStringLiteral("Служба проверки ответов недоступна. Позовите учителя.");
}

JudgeSource::JudgeSource(QString socketPath, int timeoutMs)
    : m_path(std::move(socketPath)), m_timeoutMs(timeoutMs)
{
}

JudgeSource::~JudgeSource()
{
    disconnect();
}

void JudgeSource::disconnect()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open = false;
    m_inAttempt = false;
    m_awaitingAnswer = false;
    m_onScreen = 0;
}

// Never returns, and callers rely on that by going straight on after the check. Disconnecting
// first lets the next ask() connect afresh.
void JudgeSource::unavailable()
{
    disconnect();
    throw Exception(unavailableText());
}

bool JudgeSource::connectNow()
{
    m_fd = connectToJudge(m_path);
    return m_fd >= 0;
}

// One request and its reply on the connection as it is; false when the connection failed.
bool JudgeSource::exchange(const Message& message, Message& reply, const QDeadlineTimer& deadline)
{
    return exchangeWithJudge(m_fd, message, reply, deadline);
}

Message JudgeSource::ask(const Message& message)
{
    std::optional<Message> reply = tryAsk(message);
    if (!reply)
        unavailable();
    return *reply;
}

std::optional<Message> JudgeSource::tryAsk(const Message& message)
{
    const QDeadlineTimer deadline(m_timeoutMs);
    Message reply;
    // A connection that was there and went away (the judge restarted, or killed): it kept the
    // attempt, so a new connection shows the file again and takes the same step, in the same time.
    bool lost = m_open;
    for (;;) {
        if (m_fd < 0) {
            if (!connectNow()) {
                if (!lost || deadline.hasExpired())
                    return std::nullopt;
                ::poll(nullptr, 0, 100); // systemd starts the judge again at the next connection
                continue;
            }
            Message shown;
            if (m_open && message.type != Type::Open) {
                if (!exchange(request(Type::Open), shown, deadline)) {
                    ::close(m_fd);
                    m_fd = -1;
                    if (deadline.hasExpired())
                        return std::nullopt;
                    continue;
                }
                if (shown.type != Type::Status || shown.code != 0)
                    return std::nullopt;
            }
        }
        if (exchange(message, reply, deadline))
            break;
        ::close(m_fd);
        m_fd = -1;
        if (deadline.hasExpired())
            return std::nullopt;
        lost = true;
    }
    // Only the judge's messages, and an error only when something is wrong on our side.
    if (fromWindow(reply.type) || reply.type == Type::Error)
        return std::nullopt;
    return reply;
}

void JudgeSource::open()
{
    if (m_open)
        throw std::logic_error("open on an open slot");
    const Message reply = ask(request(Type::Open));
    if (reply.type != Type::Status)
        unavailable();
    if (reply.code != 0)
        throw EInOutError(static_cast<IoCode>(reply.code));
    m_open = true;
    // A window shown again shows no question: the judge's next one is the one not yet judged.
    m_onScreen = 0;
    m_awaitingAnswer = false;
}

void JudgeSource::close()
{
    if (!m_open)
        throw EInOutError(IoCode::FileNotOpen);
    // Cleared before asking: the source counts as closed even if the judge's reply is a failure.
    m_open = false;
    const Message reply = ask(request(Type::Close));
    if (reply.type != Type::Status)
        unavailable();
    if (reply.code != 0)
        throw EInOutError(static_cast<IoCode>(reply.code));
}

bool JudgeSource::questionFollows()
{
    if (!m_open)
        throw EInOutError(IoCode::FileNotOpen);
    m_question.reset();
    m_failure.reset();
    m_totals.reset();
    m_timeIsUp = false;
    m_declined = false;
    if (!m_inAttempt && m_askName) {
        // A window back after a crash goes on with the attempt the judge kept: no name is asked.
        const Message state = ask(request(Type::Clock));
        m_inAttempt = state.type == Type::TimeLeft && state.attempt == AttemptState::Running;
    }
    if (!m_inAttempt && m_askName) {
        const std::optional<TypedName> typed = m_askName();
        if (!typed) {
            m_declined = true;
            return false;
        }
        Message name = request(Type::Name);
        name.name = typed->name.trimmed().left(60);
        name.group = typed->group.trimmed().left(20);
        ask(name);
    }
    Message next = request(Type::Next);
    next.seq = static_cast<std::uint16_t>(m_onScreen);
    const int before = m_onScreen;
    const bool answerable = m_awaitingAnswer;
    const Message reply = ask(next);
    if (reply.type != Type::Refused) {
        // Refused, the question on screen stays there, to be answered or passed over again.
        m_onScreen = 0;
        m_awaitingAnswer = false;
    }
    switch (reply.type) {
    case Type::Question:
        m_inAttempt = true;
        m_awaitingAnswer = true;
        m_onScreen = reply.asked;
        m_lastSeq = reply.asked;
        m_question = reply;
        m_counters = exam::Totals{reply.asked, reply.rights, 0};
        m_timeLeft.reset();
        if (reply.timeLeftMs != kNoTimeLimit)
            m_timeLeft = reply.timeLeftMs;
        return true;
    case Type::End:
        m_inAttempt = false;
        m_lastSeq = 0;
        m_timeIsUp = reply.byTime;
        m_timeLeft.reset();
        m_counters.reset();
        m_totals = exam::Totals{reply.asked, reply.rights, reply.mark};
        return false;
    case Type::Refused:
        throw Exception(reply.notice);
    case Type::Status:
        if (reply.code == static_cast<std::uint16_t>(IoCode::ReadBeyondEnd)) {
            // A short record: the window counts it as asked before the read fails, and the
            // question before it stays on screen: an answer to it now is this one's.
            m_inAttempt = true;
            m_failure = reply.code;
            m_onScreen = m_lastSeq + 1;
            m_awaitingAnswer = answerable && before > 0;
            if (m_counters)
                m_counters->asked = m_onScreen;
            return true;
        }
        throw EInOutError(static_cast<IoCode>(reply.code));
    default:
        unavailable();
    }
}

void JudgeSource::readQuestion(TQuestionRec& into)
{
    if (m_failure)
        throw EInOutError(static_cast<IoCode>(*m_failure));
    if (!m_question)
        throw EInOutError(IoCode::FileNotOpen);
    // Starting from a zero record leaves the right answer at 0; only the texts are filled in.
    into = zeroRecord();
    for (int i = 0; i < kQuestionLineCount; ++i)
        storeBytes(into.questionLine(i), m_question->texts[static_cast<size_t>(i)]);
    for (int i = 0; i < kAnswerCount; ++i)
        storeBytes(into.answer(i), m_question->texts[static_cast<size_t>(kQuestionLineCount + i)]);
    // A question is handed over once; a second read without a new questionFollows() throws
    // FileNotOpen.
    m_question.reset();
}

exam::Verdict JudgeSource::judge(const TQuestionRec& shown, int answer)
{
    // Buttons left enabled with no question from the judge (a failed show): the window judges
    // against the record it holds, as over the file, and that record never has a right answer.
    if (!m_awaitingAnswer)
        return {shown.RightAnswer == answer, shown.RightAnswer};
    Message asked = request(Type::Answer, answer);
    asked.seq = static_cast<std::uint16_t>(m_onScreen);
    const Message reply = ask(asked);
    if (reply.type == Type::Refused)
        throw Exception(reply.notice); // not judged: the question stays, to be answered again
    m_awaitingAnswer = false;
    m_onScreen = 0;
    if (reply.type == Type::End) {
        // The judge's time limit came first: it ended the attempt, and the end step follows.
        m_inAttempt = false;
        m_timeIsUp = true;
        m_timeLeft.reset();
        m_counters.reset();
        m_totals = exam::Totals{reply.asked, reply.rights, reply.mark};
        return {false, 0};
    }
    if (reply.type != Type::Verdict)
        unavailable();
    m_counters = exam::Totals{reply.asked, reply.rights, 0};
    m_timeLeft.reset();
    if (reply.timeLeftMs != kNoTimeLimit)
        m_timeLeft = reply.timeLeftMs;
    return {reply.right, reply.number};
}

bool JudgeSource::stillRunning()
{
    if (!m_inAttempt || !m_open)
        return true;
    // Quietly: a judge away now is told at the pupil's next press, not by a look in passing.
    const std::optional<Message> reply = tryAsk(request(Type::Clock));
    if (!reply || reply->type != Type::TimeLeft)
        return true;
    m_timeLeft.reset();
    if (reply->timeLeftMs != kNoTimeLimit)
        m_timeLeft = reply->timeLeftMs;
    return reply->attempt == AttemptState::Running;
}

} // namespace judge
