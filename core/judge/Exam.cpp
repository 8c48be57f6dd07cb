// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/Exam.h"

#include "core/judge/AttemptTable.h"
#include "core/questions/QuestionRec.h"
#include "core/runtime/Failures.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <vector>

namespace judge {
namespace {

// Answers one quiz window's messages by turning them into steps on the table of attempts that the
// connections share. A request's type is checked against the connection's state before anything
// runs, then the matching step builds the reply. Steps over questions first hand out a waiting end
// notice, then obtain the account's attempt for this connection, and a judgement is kept by the
// table before the reply tells it. The session itself keeps little more than the opened file, the
// typed names and three flags, so the attempt can outlive it.
Message status(runtime::IoCode code)
{
    Message m;
    m.type = Type::Status;
    m.code = static_cast<std::uint16_t>(code);
    return m;
}

Message success()
{
    Message m;
    m.type = Type::Status;
    return m;
}

Message outOfSequence()
{
    Message m;
    m.type = Type::Error;
    m.fault = Fault::Sequence;
    return m;
}

Message refused(const QString& text)
{
    Message m;
    m.type = Type::Refused;
    m.notice = text;
    return m;
}

Message endOf(const EndNotice& n)
{
    Message m;
    m.type = Type::End;
    m.asked = static_cast<std::uint16_t>(n.totals.asked);
    m.rights = static_cast<std::uint16_t>(n.totals.right);
    m.mark = static_cast<std::uint8_t>(n.totals.mark);
    m.byTime = n.byTime;
    return m;
}

// kNoTimeLimit is reserved on the wire for "no limit", so a real remainder is capped one below it.
// An overdue attempt with -250 ms left is sent as 0 rather than wrapping round to a huge unsigned
// number.
std::uint32_t wireTime(std::optional<qint64> left)
{
    return left ? static_cast<std::uint32_t>(std::clamp<qint64>(*left, 0, kNoTimeLimit - 1)) : kNoTimeLimit;
}

// Which messages a connection takes in each of its states; anything else breaks the protocol.
// Checked once, before any step runs.
enum class State
{
    Closed,   // no show, or the window closed
    Shown,    // the file open for a shown window
    Gone,     // its attempt was taken over by another connection
    Granting, // a teacher's connection, after its first grant
};

// The order of the tests is a priority: a connection whose attempt was taken over counts as Gone
// even while its file is still open.
State stateOf(bool takenOver, bool granting, bool open)
{
    return takenOver ? State::Gone : granting ? State::Granting : open ? State::Shown : State::Closed;
}

// Next and Close are let through in Closed so that their handlers can reply with the FileNotOpen
// code instead of a protocol error. Shown takes neither a second Open, which needs a Close first,
// nor a Grant, so a connection turns to granting from Closed alone.
bool accepts(State state, Type type)
{
    switch (state) {
    case State::Closed:
        return type == Type::Open || type == Type::Next || type == Type::Close || type == Type::Name ||
               type == Type::Clock || type == Type::Grant;
    case State::Shown:
        return type == Type::Next || type == Type::Answer || type == Type::Close || type == Type::Name ||
               type == Type::Clock;
    case State::Gone:
        return false;
    case State::Granting:
        return type == Type::Grant;
    }
    return false;
}

} // namespace

// Resolves the group's name to its number, then looks for that number as the account's primary
// group and among its further groups. A lookup that fails counts as not being a member.
bool inGroup(uid_t uid, const QString& group)
{
    if (group.isEmpty())
        return false;
    std::vector<char> buffer(16384);
    struct group entry;
    struct group* found = nullptr;
    const QByteArray name = group.toLocal8Bit();
    // The call returns 0 with a null result when there is no such group, so both are tested.
    if (::getgrnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    const gid_t wanted = found->gr_gid;
    // The account's strings point into this buffer, and pw_name is read again by getgrouplist
    // below, so it has to live until then.
    std::vector<char> accountBuffer(16384);
    struct passwd account;
    struct passwd* known = nullptr;
    if (::getpwuid_r(uid, &account, accountBuffer.data(), accountBuffer.size(), &known) != 0 || !known)
        return false;
    if (known->pw_gid == wanted)
        return true;
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    // When the array is too small the call returns a negative value and puts the number needed in
    // count. An account in 70 groups fails with 64 entries, the array grows to 70 and the second
    // call fills it.
    while (::getgrouplist(known->pw_name, known->pw_gid, groups.data(), &count) < 0) {
        // A failure that asks for no more room would repeat for ever, so it ends the search.
        if (count <= static_cast<int>(groups.size()))
            return false;
        groups.resize(static_cast<size_t>(count));
    }
    // The search stops at count, not at the vector's end: the unused entries are zeros and would
    // pass for membership of group 0.
    return std::find(groups.begin(), groups.begin() + count, wanted) != groups.begin() + count;
}

Pupil pupilOf(uid_t uid, const QString& teachersGroup)
{
    Pupil p;
    // Root may write the store itself, so it may as well ask.
    p.teacher = uid == 0 || inGroup(uid, teachersGroup);
    p.uid = uid;
    p.login = QString::number(uid);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        p.login = QString::fromLocal8Bit(found->pw_name);
        if (found->pw_gecos)
            p.fullName = QString::fromLocal8Bit(found->pw_gecos).section(u',', 0, 0).trimmed();
    }
    return p;
}

ExamSession::ExamSession(Pupil pupil, AttemptTable& attempts)
    : m_pupil(std::move(pupil)), m_attempts(attempts)
{
}

// The table keeps a plain pointer to its holder, which would dangle if the session went without
// releasing it. The table must therefore outlive its sessions.
ExamSession::~ExamSession()
{
    m_attempts.release(this);
}

// The two tests differ because close() drops the open file but leaves the attempt held.
bool ExamSession::inExam() const
{
    if (m_open)
        return true;
    const LiveAttempt* live = m_attempts.runningOf(m_pupil.login);
    return live && live->holder == this;
}

Message ExamSession::handle(const Message& request)
{
    const State state = stateOf(m_takenOver, m_granting, m_open);
    if (!accepts(state, request.type))
        return outOfSequence();
    switch (request.type) {
    case Type::Open:
        return open();
    case Type::Next:
        return next(request.seq);
    case Type::Answer:
        return answer(request.seq, request.number);
    case Type::Clock:
        return clock();
    case Type::Close:
        return close();
    case Type::Name:
        return name(request);
    case Type::Grant:
        return grant(request);
    default:
        return outOfSequence();
    }
}

Message ExamSession::open()
{
    try {
        m_file = m_attempts.files().test(m_attempts.options().questionsFile);
    } catch (const EInOutError& e) {
        // As over the file itself: the failed show changes nothing else.
        m_attempts.files().noteFailedShow(m_attempts.options().questionsFile, e);
        return status(e.code());
    }
    // Set after the read has succeeded, so a failed show leaves the connection Closed and m_file
    // as it was.
    m_open = true;
    return success();
}

// Applies the same state check as handle(), so no read is started for a show that would be refused
// anyway.
bool ExamSession::mustReadTest(const Message& request)
{
    const State state = stateOf(m_takenOver, m_granting, m_open);
    return request.type == Type::Open && accepts(state, Type::Open) &&
           m_attempts.files().mustRead(m_attempts.options().questionsFile);
}

Message ExamSession::openWith(const TestFiles::Read& read)
{
    // The state is tested anew, as the connection may have changed between mustReadTest() and the
    // end of the read.
    if (m_open || m_takenOver)
        return outOfSequence();
    try {
        m_file = m_attempts.files().keep(m_attempts.options().questionsFile, read);
    } catch (const EInOutError& e) {
        m_attempts.files().noteFailedShow(m_attempts.options().questionsFile, e);
        return status(e.code());
    }
    m_open = true;
    return success();
}

Message ExamSession::close()
{
    if (!m_open)
        return status(runtime::IoCode::FileNotOpen);
    m_open = false;
    return success();
}

Message ExamSession::name(const Message& request)
{
    // Kept for the next attempt this connection begins.
    m_typedName = request.name.trimmed();
    m_typedClass = request.group.trimmed();
    return success();
}

Message ExamSession::grant(const Message& request)
{
    // By the kernel's word on the peer, never by what the message says of itself.
    if (!m_pupil.teacher) {
        qWarning("quiz-judge: a grant from %s, not of the group %s: refused", qPrintable(m_pupil.login),
                 qPrintable(m_attempts.options().teachersGroup));
        return refused(onlyTeachersGrantText(m_attempts.options().teachersGroup));
    }
    // An empty fingerprint in the request means the test now in the questions file.
    QString test = request.test;
    if (test.isEmpty()) {
        try {
            test = m_attempts.files().test(m_attempts.options().questionsFile)->sha256;
        } catch (const EInOutError& e) {
            return refused(testUnreadableText(static_cast<int>(e.code())));
        }
    }
    // Set before the table is asked, so a grant the store refuses also leaves this connection
    // taking nothing but further grants.
    m_granting = true;
    try {
        Message m = success();
        // 1: granted, and still the pupil may not begin (a limit lowered meanwhile).
        m.code = m_attempts.grant(request.login, test, m_pupil.login) ? 0 : 1;
        return m;
    } catch (const std::exception& e) {
        return refused(QString::fromUtf8(e.what()));
    }
}

// Tries the cases in order: an attempt whose time is up, one held elsewhere, one to go on with,
// and last a new one. A null return comes with `refusal` filled in, ready to be sent. next() may
// begin an attempt; answer() may not, having no question to answer yet.
LiveAttempt* ExamSession::hold(bool mayBegin, Message& refusal)
{
    const qint64 now = m_attempts.clock().nowMs();
    if (LiveAttempt* live = m_attempts.runningOf(m_pupil.login)) {
        // The deadline is tested at the step itself, so an answer that arrives after it but before
        // the next sweep is not judged.
        if (live->endsAt && now >= *live->endsAt) {
            m_attempts.sweep(); // its time is up: the End waits as a notice
            if (std::optional<EndNotice> n = m_attempts.takeNotice(m_pupil.login)) {
                refusal = endOf(*n);
                return nullptr;
            }
            refusal = refused(nowhereToRecordText());
            return nullptr;
        }
        // With the default hold of 300000 ms, a holder last heard 299999 ms ago still keeps the
        // attempt and one silent for 300000 ms loses it. An attempt without a holder is free at
        // once.
        if (live->holder && live->holder != this &&
            now - live->holderSeen < m_attempts.options().holdSilenceMs) {
            refusal = refused(openElsewhereText());
            return nullptr;
        }
        m_attempts.takeOver(*live, this);
        return live;
    }
    if (!mayBegin) {
        refusal = outOfSequence();
        return nullptr;
    }
    try {
        LiveAttempt& live =
            m_attempts.begin(m_pupil.login, m_pupil.fullName, m_typedName, m_typedClass, m_file);
        m_attempts.takeOver(live, this);
        return &live;
    } catch (const EInOutError& e) {
        // Caught apart from the general case so that the window gets the I/O code rather than a
        // text.
        refusal = status(e.code()); // the options file is not a plain file
    } catch (const std::exception& e) {
        refusal = refused(QString::fromUtf8(e.what()));
    }
    return nullptr;
}

Message ExamSession::next(int onScreen)
{
    if (!m_open)
        return status(runtime::IoCode::FileNotOpen);
    // Comes before hold(): an ended attempt is no longer running, so hold() would begin a new one
    // and the pupil would miss the End.
    if (std::optional<EndNotice> n = m_attempts.takeNotice(m_pupil.login))
        return endOf(*n);
    Message refusal;
    LiveAttempt* live = hold(true, refusal);
    if (!live)
        return refusal;
    // "Вопрос" over the question on screen passes it over: judged unanswered, never asked again.
    // Any other number is a window shown again, or back on a new connection: the question not
    // yet judged is shown again.
    if (onScreen != 0 && onScreen == live->engine.currentSeq() &&
        live->engine.stage() != exam::AttemptEngine::Stage::Done) {
        // Place 0 means unanswered. With question 3 current, onScreen 3 judges it and goes on,
        // while 0 or 2 skips this block and shows question 3 again.
        try {
            m_attempts.judge(*live, {*live->engine.judge(0)});
        } catch (const std::exception& e) {
            return refused(QString::fromUtf8(e.what()));
        }
    }
    return question(*live);
}

Message ExamSession::question(LiveAttempt& live)
{
    switch (live.engine.stage()) {
    // If recording fails the attempt stays Done, and the next "Вопрос" passes over the judging and
    // tries the end again.
    case exam::AttemptEngine::Stage::Done:
        try {
            return endOf(m_attempts.end(m_pupil.login, false, true));
        } catch (const std::exception& e) {
            return refused(QString::fromUtf8(e.what()));
        }
    case exam::AttemptEngine::Stage::Unreadable:
        // A short last record: counted as asked, as the window counts it; the question on
        // screen stays the one it was.
        return status(runtime::IoCode::ReadBeyondEnd);
    case exam::AttemptEngine::Stage::Question:
        break;
    }
    const TQuestionRec shown = live.engine.shown();
    Message m;
    m.type = Type::Question;
    m.asked = static_cast<std::uint16_t>(live.engine.currentSeq());
    m.rights = static_cast<std::uint16_t>(live.engine.rightCount());
    m.timeLeftMs = wireTime(m_attempts.timeLeft(live));
    // The message has one array of texts: the question's lines first, then the answers from index
    // kQuestionLineCount. The right answer's number is not sent.
    for (int i = 0; i < kQuestionLineCount; ++i)
        m.texts[static_cast<size_t>(i)] = storedBytes(shown.questionLine(i));
    for (int i = 0; i < kAnswerCount; ++i)
        m.texts[static_cast<size_t>(kQuestionLineCount + i)] = storedBytes(shown.answer(i));
    return m;
}

Message ExamSession::answer(int seq, int place)
{
    if (std::optional<EndNotice> n = m_attempts.takeNotice(m_pupil.login))
        return endOf(*n);
    Message refusal;
    LiveAttempt* live = hold(false, refusal);
    if (!live)
        return refusal;
    exam::AttemptEngine& engine = live->engine;
    Message m;
    m.type = Type::Verdict;
    if (seq >= 1 && seq < engine.currentSeq()) {
        // Judged already, its verdict perhaps never delivered: it stands as it was given.
        const int record = engine.recordOf(seq);
        if (record < 0)
            return outOfSequence();
        // Sequence numbers start at 1 and the engine's lists at 0, so question 3 is entry 2.
        const exam::PlannedQuestion planned = engine.planned(seq - 1);
        const exam::Judgement& j = engine.judged()[static_cast<size_t>(seq - 1)];
        m.right = j.right;
        m.number = static_cast<std::uint8_t>(
            exam::AttemptPlan::shown(engine.test()->record(record), planned).RightAnswer);
        // Counts up to the repeated question, not to the present total: after right, wrong, right,
        // a repeat of question 2 reports 1.
        int rights = 0;
        for (int i = 0; i < seq; ++i)
            rights += engine.judged()[static_cast<size_t>(i)].right ? 1 : 0;
        m.asked = static_cast<std::uint16_t>(seq);
        m.rights = static_cast<std::uint16_t>(rights);
        m.timeLeftMs = wireTime(m_attempts.timeLeft(*live));
        return m;
    }
    if (seq != engine.currentSeq() || engine.stage() == exam::AttemptEngine::Stage::Done)
        return outOfSequence();
    // This works out the judgement without applying it; the table applies it once it is kept.
    const std::optional<exam::Judgement> j = engine.judge(place);
    if (!j || place == 0)
        return outOfSequence(); // no such button is enabled on the window
    // Read before the table applies the judgement, because the engine then moves on to the next
    // question.
    const int rightPlace = engine.rightPlace();
    try {
        m_attempts.judge(*live, {*j});
    } catch (const std::exception& e) {
        return refused(QString::fromUtf8(e.what()));
    }
    m.right = j->right;
    m.number = static_cast<std::uint8_t>(rightPlace);
    m.asked = static_cast<std::uint16_t>(seq);
    m.rights = static_cast<std::uint16_t>(engine.rightCount());
    m.timeLeftMs = wireTime(m_attempts.timeLeft(*live));
    return m;
}

// Looks without calling hold(), so asking the time neither takes the attempt over nor uses up the
// notice.
Message ExamSession::clock()
{
    Message m;
    m.type = Type::TimeLeft;
    const LiveAttempt* live = m_attempts.runningOf(m_pupil.login);
    if (m_attempts.hasNotice(m_pupil.login)) {
        m.attempt = AttemptState::Ended; // its End waits for the next "Вопрос" or answer
    } else if (live) {
        m.attempt = AttemptState::Running;
        m.timeLeftMs = wireTime(m_attempts.timeLeft(*live));
    }
    return m;
}

void ExamSession::disconnected() noexcept
{
    m_open = false;
    m_attempts.release(this);
}

} // namespace judge
