// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/Exam.h"

#include "core/exam/Grading.h"
#include "core/questions/QuestionRec.h"
#include "core/questions/QuestionSlot.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <map>
#include <pwd.h>
#include <vector>

namespace judge {
namespace {

// Runs one quiz window's exam. handle() first ends an attempt whose time is up, then passes the
// request to its step. open() reads the whole file into a TestFile that sessions share; next()
// starts an attempt if none is running, shows a question and adds its row, which answer() then
// fills in. Whether the questions run out, the time runs out or the window goes, the attempt is
// moved out of the session and handed to the Keeper. m_asked and m_right outlive a close and
// return to zero in endStep().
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

// Attempts on the same test share one copy of its bytes.
std::shared_ptr<const TestFile> shared(TestFile file)
{
    // The map holds weak pointers, so the bytes go with the last session that uses them; the sweep
    // drops the entries left empty.
    static std::map<QString, std::weak_ptr<const TestFile>> known;
    for (auto it = known.begin(); it != known.end();)
        it = it->second.expired() ? known.erase(it) : std::next(it);
    // A miss leaves an empty entry whose lock() gives null, filled below once the copy is made.
    // The bytes are compared too, so a copy is shared only when it is identical.
    if (auto same = known[file.sha256].lock(); same && same->bytes == file.bytes)
        return same;
    auto made = std::make_shared<const TestFile>(std::move(file));
    known[made->sha256] = made;
    return made;
}

// The whole file through a slot, so that opening it fails exactly as the quiz window's own
// slot does (a missing file, a refused read, the writers' lock).
std::shared_ptr<const TestFile> readTest(const QString& name)
{
    QuestionSlot slot;
    slot.AttachName(name);
    slot.OpenExisting(kRecordSize);
    const qint64 size = slot.size();
    TestFile file;
    file.bytes.reserve(size);
    TQuestionRec rec;
    // Whole records only: a size of 2.5 records runs the loop twice and leaves the half to the
    // tail below.
    for (qint64 at = 0; at + kRecordSize <= size; at += kRecordSize) {
        slot.ReadNext(rec);
        file.bytes.append(reinterpret_cast<const char*>(&rec), kRecordSize);
    }
    if (const qint64 tail = size % kRecordSize) {
        try {
            slot.ReadNext(rec);
        } catch (const EInOutError& e) {
            // Reading part of a record is expected to end in ReadBeyondEnd; this counts on the
            // bytes that were there being in rec by then. Another code goes on to open(), which
            // turns it into a Status.
            if (e.code() != runtime::IoCode::ReadBeyondEnd)
                throw;
        }
        file.bytes.append(reinterpret_cast<const char*>(&rec), static_cast<qsizetype>(tail));
    }
    slot.CloseSlot();
    file.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex());
    return shared(std::move(file));
}

} // namespace

Pupil pupilOf(uid_t uid)
{
    Pupil p;
    p.uid = uid;
    p.login = QString::number(uid);
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the uid has no entry, leaving found null, so both are
    // checked; the login then stays in digits. The strings of entry lie in buffer and are copied
    // out here.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        p.login = QString::fromLocal8Bit(found->pw_name);
        // A comment field such as "Name,Room,Phone" gives "Name".
        if (found->pw_gecos)
            p.fullName = QString::fromLocal8Bit(found->pw_gecos).section(u',', 0, 0).trimmed();
    }
    return p;
}

QString attemptsUsedUpText()
{
    return QStringLiteral("Все попытки для этого теста уже использованы. Обратитесь к учителю.");
}

qint64 AttemptClocks::endFor(const QString& login, const QString& testSha256, int minutes)
{
    const qint64 now = nowMs();
    // try_emplace leaves a standing end alone. A 40-minute attempt begun at minute 0 and cut short
    // at 10 leaves 40 standing: a new one at 15 has 25 minutes, while one at 41 finds the end past
    // and runs to 81.
    auto [it, made] = m_ends.try_emplace({login, testSha256}, 0);
    if (made || it->second <= now)
        it->second = now + qint64(minutes) * 60'000;
    return it->second;
}

void AttemptClocks::release(const QString& login, const QString& testSha256)
{
    m_ends.erase({login, testSha256});
}

AttemptClocks& ExamSession::sharedClocks()
{
    // Built at first use and kept until the process ends, so the sessions that hold a reference to
    // it can share their ends.
    static AttemptClocks clocks;
    return clocks;
}

// Options, keeper and clocks are held by reference and must outlive the session.
ExamSession::ExamSession(Pupil pupil, const ExamOptions& options, Keeper& keeper, AttemptClocks& clocks)
    : m_pupil(std::move(pupil)), m_options(options), m_keeper(keeper), m_clocks(clocks)
{
}

Message ExamSession::handle(const Message& request)
{
    // The judge's clock alone counts: whatever the window thinks, the time may be up.
    if (request.type == Type::Next || request.type == Type::Answer)
        endIfTimeIsUp();
    // The kept End replaces the reply to one Next or Answer and is then gone; an open window's
    // following Next begins a new attempt.
    if (m_timedOut && (request.type == Type::Next || request.type == Type::Answer)) {
        Message end = std::move(*m_timedOut);
        m_timedOut.reset();
        return end;
    }
    switch (request.type) {
    case Type::Open:
        return open();
    case Type::Next:
        return next();
    case Type::Answer:
        return answer(request.number);
    case Type::Clock:
        return timeLeft();
    case Type::Close:
        return close();
    case Type::Name:
        // Only kept here: startAttempt() copies both into the attempt, so Name has to come before
        // the Next that begins it.
        m_typedName = request.name.trimmed();
        m_typedClass = request.group.trimmed();
        return success();
    default:
        return outOfSequence();
    }
}

Message ExamSession::open()
{
    if (m_open)
        return outOfSequence(); // the window's own slot refuses this before asking
    // Read into a local first, so a failed read leaves m_file and the place in it as they were.
    std::shared_ptr<const TestFile> file;
    try {
        file = readTest(m_options.questionsFile);
    } catch (const EInOutError& e) {
        // As over the file itself: the failed show changes nothing else.
        return status(e.code());
    }
    // An attempt goes on over the file it began with.
    m_file = m_attempt ? m_attemptFile : file;
    m_open = true;
    // Showing again starts from the first question even with an attempt running, while its rows
    // and counters go on.
    m_position = 0;
    m_recordNo = 0;
    m_answerable.fill(false);
    return success();
}

Message ExamSession::close()
{
    if (!m_open)
        return status(runtime::IoCode::FileNotOpen);
    m_open = false;
    return success();
}

// Needs m_file, which next() makes sure of by checking m_open. A Status reply means the attempt is
// running; Refused goes to the window as it is, with no attempt begun.
Message ExamSession::startAttempt()
{
    if (m_options.attemptsLimit > 0) {
        int taken = 0, granted = 0;
        try {
            taken = m_keeper.taken(m_pupil.login, m_file->sha256);
            granted = m_keeper.granted(m_pupil.login, m_file->sha256);
        } catch (const std::exception& e) {
            qWarning("quiz-judge: counting attempts: %s", e.what());
        }
        // With a limit of 2 and 1 granted, taken = 2 still starts the third attempt and taken = 3
        // is refused.
        if (taken >= m_options.attemptsLimit + granted) {
            Message m;
            m.type = Type::Refused;
            m.notice = attemptsUsedUpText();
            return m;
        }
    }
    results::Attempt a;
    a.id = QUuid::createUuid();
    a.login = m_pupil.login;
    a.fullName = m_pupil.fullName;
    a.host = m_options.host;
    a.pupilName = m_typedName;
    a.pupilClass = m_typedClass;
    a.started = QDateTime::currentDateTimeUtc();
    a.questionsFolder = QFileInfo(m_options.questionsFile).absolutePath();
    a.testSha256 = m_file->sha256;
    a.recordedBy = m_options.recordedBy;
    m_attempt = std::move(a);
    m_endsAt.reset();
    m_attemptFile = m_file;
    m_plan.reset();
    // Read at each attempt, so that a teacher's change holds from the next one on.
    const exam::ExamOptions examOptions =
        exam::readExamOptions(QFileInfo(m_options.questionsFile).absoluteFilePath(), m_options.settingsFile,
                              runtime::isTestBuild());
    for (const QString& w : examOptions.warnings)
        qWarning("quiz-judge: exam options: %s", qPrintable(w));
    m_attempt->examOptions = examOptions.described();
    // The end is kept under the login and the file's hash, the same pair endStep() releases; a
    // changed file therefore has an end of its own.
    if (examOptions.timeMinutes > 0)
        m_endsAt = m_clocks.endFor(m_pupil.login, m_file->sha256, examOptions.timeMinutes);
    if (examOptions.anyOn()) {
        // The whole records only: a plan cannot place a part of one.
        std::vector<TQuestionRec> records(static_cast<size_t>(m_file->bytes.size() / kRecordSize));
        // The vector's size came from a whole division, so the bytes of a short last record stay
        // out of the copy.
        std::memcpy(records.data(), m_file->bytes.constData(), records.size() * kRecordSize);
        exam::PlanRandom random(examOptions);
        m_plan = exam::AttemptPlan::make(records, examOptions, random.get());
    }
    return success();
}

// The row is filled from rec, the record as the file holds it, and the message from shown, so the
// records don't depend on how the answers were placed. The message carries no right answer. The
// caller has already raised m_asked, which becomes the row's seq.
Message ExamSession::question(const TQuestionRec& rec, const TQuestionRec& shown, int recordNo)
{
    results::AskedQuestion q;
    q.seq = m_asked;
    q.recordNo = recordNo;
    q.recordHash = results::recordHash(QByteArrayView(recordBytes(rec), kRecordSize));
    q.firstLine = storedText(rec.QuestionLine1);
    q.rightAnswer = rec.RightAnswer;
    m_attempt->questions.push_back(std::move(q));
    // The shown copy's number goes back to the window in the verdict; the record's own number is
    // the one answer() judges by.
    m_rightAnswer = shown.RightAnswer;
    m_ownRightAnswer = rec.RightAnswer;

    Message m;
    m.type = Type::Question;
    m.asked = m_asked;
    m.rights = m_right;
    for (int i = 0; i < kQuestionLineCount; ++i)
        m.texts[static_cast<size_t>(i)] = storedBytes(shown.questionLine(i));
    for (int i = 0; i < kAnswerCount; ++i) {
        m.texts[static_cast<size_t>(kQuestionLineCount + i)] = storedBytes(shown.answer(i));
        // An empty answer can't be chosen: answer() refuses its number.
        m_answerable[static_cast<size_t>(i)] = shown.answer(i).length != 0;
    }
    return m;
}

Message ExamSession::next()
{
    if (!m_open)
        return status(runtime::IoCode::FileNotOpen);
    if (!m_attempt) {
        const Message started = startAttempt();
        if (started.type != Type::Status)
            return started;
    }
    const QByteArray& bytes = m_file->bytes;
    // With a plan m_position counts planned questions; without one it is a byte offset into the
    // file.
    if (m_plan) {
        if (m_position >= m_plan->size())
            return endStep();
        ++m_asked;
        m_planned = m_plan->questions()[static_cast<size_t>(m_position++)];
        TQuestionRec rec;
        // planned.record counts from 0 and the row's recordNo from 1: record 2 starts at 2 *
        // kRecordSize and is recorded as 3.
        std::memcpy(&rec, bytes.constData() + qsizetype(m_planned.record) * kRecordSize, kRecordSize);
        return question(rec, exam::AttemptPlan::shown(rec, m_planned), m_planned.record + 1);
    }
    if (m_position < bytes.size()) {
        ++m_asked;
        if (bytes.size() - m_position < kRecordSize) {
            // A short last record: counted as asked, as the window counts it, and the question
            // on screen stays the one it was. It has its row, with no answer unless one comes,
            // so that the attempt's figures agree with its rows.
            results::AskedQuestion q;
            q.seq = m_asked;
            q.recordNo = m_recordNo + 1;
            q.recordHash = results::recordHash(QByteArrayView(bytes).sliced(m_position));
            m_attempt->questions.push_back(std::move(q));
            // Moves to the end of the file, so that the next Next gets the End.
            m_position = bytes.size();
            return status(runtime::IoCode::ReadBeyondEnd);
        }
        TQuestionRec rec;
        std::memcpy(&rec, bytes.constData() + m_position, kRecordSize);
        m_position += kRecordSize;
        ++m_recordNo;
        // Clears the placement an earlier planned attempt may have left, since answer() maps the
        // chosen number through m_planned.
        m_planned = exam::PlannedQuestion{};
        return question(rec, rec, m_recordNo);
    }
    return endStep();
}

Message ExamSession::timeLeft() const
{
    Message m;
    m.type = Type::TimeLeft;
    // A time already past gives 0. The top is kept one below kNoTimeLimit, because the window
    // reads that value as no limit at all.
    if (m_attempt && m_endsAt)
        m.timeLeftMs =
            static_cast<std::uint32_t>(std::clamp<qint64>(*m_endsAt - m_clocks.nowMs(), 0, kNoTimeLimit - 1));
    return m;
}

void ExamSession::endIfTimeIsUp() noexcept
{
    // At exactly the end the time is already up.
    if (!m_attempt || !m_endsAt || m_clocks.nowMs() < *m_endsAt)
        return;
    // The questions the attempt has not shown yet count as asked and wrong: each gets its row,
    // with no answer, so that the attempt's figures agree with its rows.
    if (m_plan) {
        // Starts at the first question not yet shown: with 4 of 10 shown in one run through the
        // plan, indexes 4 to 9 get rows with seq 5 to 10, and 10 count as asked.
        for (qsizetype at = m_position; at < m_plan->size(); ++at) {
            const exam::PlannedQuestion& planned = m_plan->questions()[static_cast<size_t>(at)];
            TQuestionRec rec;
            std::memcpy(&rec, m_file->bytes.constData() + qsizetype(planned.record) * kRecordSize,
                        kRecordSize);
            ++m_asked;
            results::AskedQuestion q;
            q.seq = m_asked;
            q.recordNo = planned.record + 1;
            q.recordHash = results::recordHash(QByteArrayView(recordBytes(rec), kRecordSize));
            q.firstLine = storedText(rec.QuestionLine1);
            q.rightAnswer = rec.RightAnswer;
            m_attempt->questions.push_back(std::move(q));
        }
    }
    // Set before endStep(), which moves the attempt out and records it.
    m_attempt->endedByTime = true;
    m_timedOut = endStep();
}

// Needs a running attempt. Both next() and endIfTimeIsUp() come here, so the two ways of ending
// give the same message and record.
Message ExamSession::endStep()
{
    Message m;
    m.type = Type::End;
    m.asked = m_asked;
    m.rights = m_right;
    // Nothing asked, as with an empty file, gives mark 0, and the recorded attempt then has no
    // mark set.
    m.mark = m_asked > 0 ? static_cast<std::uint8_t>(exam::markFor(m_right, m_asked)) : 0;
    results::Attempt a = std::move(*m_attempt);
    m_attempt.reset();
    m_attemptFile.reset();
    m_plan.reset();
    // The hash comes from a, as m_attempt is already empty; m_endsAt is cleared only afterwards
    // because it tells whether there is an end to release.
    if (m_endsAt)
        m_clocks.release(m_pupil.login, a.testSha256);
    m_endsAt.reset();
    a.ended = QDateTime::currentDateTimeUtc();
    a.finished = true;
    a.asked = m_asked;
    a.right = m_right;
    if (m.mark > 0)
        a.mark = m.mark;
    record(std::move(a));
    // Cleared only after the message and the record have taken their figures.
    m_asked = 0;
    m_right = 0;
    m_answerable.fill(false);
    return m;
}

Message ExamSession::answer(int n)
{
    // The range is checked first because it guards the index: n = 0 or 6 must not reach the array.
    if (n < 1 || n > kAnswerCount || !m_answerable[static_cast<size_t>(n - 1)])
        return outOfSequence(); // no such button is enabled on the window
    // Judged and recorded by the record's own answer numbers, whatever places they were shown at.
    const int own = exam::AttemptPlan::originalAnswer(m_planned, n);
    // Without the test for 0, an answer with no number of its own would match a record whose right
    // answer is 0.
    const bool right = own != 0 && m_ownRightAnswer == own;
    if (right)
        ++m_right;
    if (m_attempt && !m_attempt->questions.empty()) {
        // question() added the row of the question on screen last, so the answer belongs to the
        // back one.
        results::AskedQuestion& q = m_attempt->questions.back();
        q.answer = own;
        q.right = right;
    }
    // One answer for each question: a second is out of sequence until next() shows another.
    m_answerable.fill(false);
    Message m;
    m.type = Type::Verdict;
    m.right = right;
    m.number = m_rightAnswer;
    m.asked = m_asked;
    m.rights = m_right;
    return m;
}

void ExamSession::disconnected() noexcept
{
    if (!m_attempt)
        return;
    // Its end stands for the account's next attempt on the test (AttemptClocks).
    results::Attempt a = std::move(*m_attempt);
    m_attempt.reset();
    m_plan.reset();
    m_endsAt.reset();
    a.ended = QDateTime::currentDateTimeUtc();
    a.finished = false;
    // Counted from the rows, so a question shown but not answered counts as asked and not right.
    a.asked = static_cast<int>(a.questions.size());
    a.right = static_cast<int>(std::count_if(a.questions.begin(), a.questions.end(),
                                             [](const results::AskedQuestion& q) { return q.right; }));
    record(std::move(a));
}

void ExamSession::record(results::Attempt attempt) noexcept
{
    try {
        // Taken over the finished list of rows, so no row may be added or changed after this.
        attempt.fingerprint = results::sequenceHash(attempt.questions);
        m_keeper.record(attempt);
    } catch (const std::exception& e) {
        // A std::exception stops here, so the window still gets its End when the attempt can't be
        // recorded.
        qWarning("quiz-judge: an attempt was not recorded: %s", e.what());
    }
}

} // namespace judge
