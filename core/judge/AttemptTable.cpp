// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/AttemptTable.h"

#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

namespace judge {

// Keeps the attempts now running for a judge, at most one per login, in memory and through a
// Keeper that stores them. An attempt enters by begin() or, after a restart, by load(), and both
// pass through place(), which sets its clocks. Each judged step and each ending goes to the Keeper
// first and changes the attempt in memory only once it is stored, so a refused write leaves the
// attempt running as it was. sweep() ends attempts past their limit or left without a window, and
// leaves a notice for those ended by time. The texts here are what a pupil or teacher is told when
// something is refused.
QString attemptsUsedUpText()
{
    return QStringLiteral("Все попытки для этого теста уже использованы. Обратитесь к учителю.");
}

QString openElsewhereText()
{
    return QStringLiteral("Этот тест уже открыт в другом окне.");
}

QString nowhereToRecordText()
{
    return QStringLiteral("Результаты некуда записать. Позовите учителя.");
}

QString overloadedText()
{
    return QStringLiteral("Служба проверки ответов перегружена. Подождите минуту или позовите учителя.");
}

QString onlyTeachersGrantText(const QString& group)
{
    return QStringLiteral("Давать попытки могут только учителя (группа %1).").arg(group);
}

QString testUnreadableText(int code)
{
    return QStringLiteral("Файл вопросов теста не прочитан (код %1): попытка не дана.").arg(code);
}

AttemptTable::AttemptTable(ExamOptions options, Keeper& keeper, const exam::Clock& clock)
    : m_options(std::move(options)), m_keeper(keeper), m_clock(clock)
{
    // Without a cgroup root m_memory stays empty, and begin() then skips its memory check.
    if (!m_options.cgroupRoot.isEmpty())
        m_memory.emplace(m_options.cgroupRoot);
}

// Turns a stored attempt into a live one with no window holding it. An entry already under the
// same login is replaced. The wait is copied from the options here, so a later setLimits() does
// not change it for this attempt.
void AttemptTable::place(results::RunningAttempt kept)
{
    auto live = std::make_unique<LiveAttempt>(
        LiveAttempt{std::move(kept.header),
                    exam::AttemptEngine::resume(kept.test, std::move(kept.plan), kept.shortTail, kept.judged),
                    kept.deadlineMs, std::nullopt, nullptr, 0, 0, m_options.resumeMs});
    // Both clocks are read together to carry wall times over to the steady clock. With the steady
    // clock at 5,000, the wall at 940,000 and a deadline at 1,000,000, endsAt becomes 65,000. A
    // deadline already past lands before now, and the next sweep ends the attempt.
    const qint64 now = m_clock.nowMs();
    const qint64 wall = m_clock.wallMs();
    // Followed on the steady clock from here on: a clock set while the judge runs moves nothing.
    if (live->deadlineWallMs)
        live->endsAt = now + (*live->deadlineWallMs - wall);
    // The time no window was there counts from its last step, as the wall clock says.
    live->seenAt = now - std::max<qint64>(0, wall - kept.seenMs);
    const QString login = live->header.login;
    m_live[login] = std::move(live);
}

// The attempts limit holds from the next begin() or grant(). The new wait applies to attempts
// placed later, but at once to the notices already held.
void AttemptTable::setLimits(int attemptsLimit, qint64 resumeMs)
{
    m_options.attemptsLimit = attemptsLimit;
    m_options.resumeMs = resumeMs;
}

void AttemptTable::load()
{
    const qint64 wall = m_clock.wallMs();
    // A stored time over a minute ahead of the wall clock is only warned about, and the attempt is
    // still taken up. Each is placed in its own try, so one that fails does not keep the others
    // out.
    for (results::RunningAttempt& kept : m_keeper.running()) {
        if (kept.seenMs > wall + 60'000)
            qWarning("quiz-judge: the clock is behind the attempt of %s by %lld s: was it set back?",
                     qPrintable(kept.header.login), static_cast<long long>((kept.seenMs - wall) / 1000));
        try {
            place(std::move(kept));
        } catch (const std::exception& e) {
            qWarning("quiz-judge: a running attempt could not be taken up again: %s", e.what());
        }
    }
    // Ends at once those whose deadline or wait ran out while no judge was running.
    sweep();
}

// The pointer holds until end() erases the attempt, so don't keep it across end() or sweep().
LiveAttempt* AttemptTable::runningOf(const QString& login)
{
    const auto it = m_live.find(login);
    return it == m_live.end() ? nullptr : it->second.get();
}

// Does not look for an attempt already running: place() would replace it, so check runningOf()
// first. Refusals are thrown as texts to show, and nothing is stored or placed before the checks
// have passed.
LiveAttempt& AttemptTable::begin(const QString& login, const QString& fullName, const QString& typedName,
                                 const QString& typedClass, std::shared_ptr<const exam::TestBytes> test)
{
    // Near its memory limit the judge takes no new attempt rather than be killed with them all.
    if (const std::optional<double> share = m_memory ? m_memory->share() : std::nullopt;
        share && *share > m_options.memoryShare) {
        qWarning("quiz-judge: %.0f%% of the memory limit in use: a new attempt of %s refused", *share * 100,
                 qPrintable(login));
        throw Exception(overloadedText());
    }
    // A limit of 0 or less means no counting at all. With a limit of 2 and 1 granted, a pupil with
    // 2 taken may start and one with 3 is refused.
    if (m_options.attemptsLimit > 0) {
        int taken = 0, granted = 0;
        try {
            taken = m_keeper.taken(login, test->sha256);
            granted = m_keeper.granted(login, test->sha256);
        } catch (const std::exception& e) {
            // Uncounted is not unlimited.
            qWarning("quiz-judge: counting attempts: %s", e.what());
            throw Exception(nowhereToRecordText());
        }
        if (taken >= m_options.attemptsLimit + granted) {
            qWarning("quiz-judge: an attempt of %s refused: %d of %d attempts taken", qPrintable(login),
                     taken, m_options.attemptsLimit + granted);
            throw Exception(attemptsUsedUpText());
        }
    }
    // Read at each attempt, so that a teacher's change holds from the next one on.
    const exam::ExamOptions examOptions =
        TestFiles::options(m_options.questionsFile, m_options.settingsFile, runtime::isTestBuild());
    for (const QString& w : examOptions.warnings)
        qWarning("quiz-judge: exam options: %s", qPrintable(w));
    exam::PlanRandom random(examOptions);

    results::RunningAttempt kept;
    kept.header.id = QUuid::createUuid();
    kept.header.login = login;
    kept.header.fullName = fullName;
    kept.header.host = m_options.host;
    kept.header.pupilName = typedName;
    kept.header.pupilClass = typedClass;
    kept.header.started = QDateTime::currentDateTimeUtc();
    kept.header.questionsFolder = QFileInfo(m_options.questionsFile).absolutePath();
    kept.header.testSha256 = test->sha256;
    kept.header.recordedBy = m_options.recordedBy;
    kept.header.examOptions = examOptions.described();
    exam::AttemptEngine engine = exam::AttemptEngine::begin(test, examOptions, random.get());
    kept.test = test;
    kept.plan = engine.plan();
    kept.shortTail = engine.shortTail();
    kept.seenMs = m_clock.wallMs();
    // Widened before multiplying, since 35,792 minutes in milliseconds no longer fit an int. 45
    // minutes put the deadline 2,700,000 ms after seenMs.
    if (examOptions.timeMinutes > 0)
        kept.deadlineMs = kept.seenMs + qint64(examOptions.timeMinutes) * 60'000;
    try {
        // Stored before it is placed, so an attempt the store refused never runs in memory.
        m_keeper.begin(kept);
    } catch (const std::exception& e) {
        qWarning("quiz-judge: an attempt of %s could not begin, the store refused it: %s", qPrintable(login),
                 e.what());
        throw Exception(nowhereToRecordText());
    }
    place(std::move(kept));
    return *m_live[login];
}

// Tells whether the pupil could start now, not whether the grant was kept: a grant not kept
// throws. With a limit of 1, 3 taken and 1 granted in all, 3 < 2 fails and the answer is false,
// though the grant stands.
bool AttemptTable::grant(const QString& login, const QString& testSha256, const QString& by)
{
    try {
        m_keeper.grant(login, testSha256, by);
    } catch (const std::exception& e) {
        qWarning("quiz-judge: a grant of %s by %s not kept: %s", qPrintable(login), qPrintable(by), e.what());
        throw Exception(nowhereToRecordText());
    }
    qInfo("quiz-judge: %s granted %s one more attempt on %s", qPrintable(by), qPrintable(login),
          qPrintable(testSha256.left(12)));
    if (m_options.attemptsLimit <= 0)
        return true;
    try {
        return m_keeper.taken(login, testSha256) <
               m_options.attemptsLimit + m_keeper.granted(login, testSha256);
    } catch (const std::exception& e) {
        qWarning("quiz-judge: counting attempts: %s", e.what());
        return false; // uncounted: the pupil's start would be refused
    }
}

void AttemptTable::judge(LiveAttempt& live, const std::vector<exam::Judgement>& steps)
{
    try {
        // The store comes before the engine: were the steps applied first, a failed write would
        // leave the engine ahead of what a restart resumes from.
        m_keeper.judged(live.header.id, steps, m_clock.wallMs());
    } catch (const std::exception& e) {
        qWarning("quiz-judge: an answer of %s was not kept, the store refused it: %s",
                 qPrintable(live.header.login), e.what());
        throw Exception(nowhereToRecordText());
    }
    for (const exam::Judgement& j : steps)
        live.engine.apply(j);
    live.seenAt = m_clock.nowMs();
}

// Throws when the login has no running attempt. If the store refuses the finished attempt, it
// stays in m_live and end() can be called again.
EndNotice AttemptTable::end(const QString& login, bool byTime, bool finished)
{
    LiveAttempt& live = *m_live.at(login);
    if (byTime)
        judge(live, live.engine.rest()); // the questions not shown count as asked and wrong
    results::Attempt done = results::finishedAttempt(live.header, live.engine);
    done.ended = QDateTime::currentDateTimeUtc();
    done.finished = finished;
    done.endedByTime = byTime;
    const exam::Totals totals = live.engine.totals();
    // An attempt given up gets no mark, nor does one whose total is 0, which stands for none.
    if (finished && totals.mark > 0)
        done.mark = totals.mark;
    try {
        m_keeper.finish(done);
    } catch (const std::exception& e) {
        qWarning("quiz-judge: the attempt of %s could not be recorded yet: %s", qPrintable(login), e.what());
        throw Exception(nowhereToRecordText());
    }
    // Destroys the attempt, so `live` must not be used below; the totals were copied out before.
    m_live.erase(login);
    return EndNotice{totals, byTime};
}

void AttemptTable::sweep()
{
    const qint64 now = m_clock.nowMs();
    // A notice no window came for within the wait is forgotten: the attempt is recorded anyway.
    for (auto it = m_notices.begin(); it != m_notices.end();)
        it = now - it->second.at >= m_options.resumeMs ? m_notices.erase(it) : std::next(it);
    // Gathered first because end() erases from m_live, which would break the loop over it. An
    // attempt with a limit ends at its deadline even while a window holds it, and is never dropped
    // earlier for want of one. Without a limit it ends only when no window holds it and its wait
    // has run out.
    std::vector<std::pair<QString, bool>> due; // login, by time
    for (const auto& [login, live] : m_live) {
        if (live->endsAt && now >= *live->endsAt)
            due.emplace_back(login, true);
        else if (!live->endsAt && !live->holder && now - live->seenAt >= live->resumeMs)
            due.emplace_back(login, false);
    }
    for (const auto& [login, byTime] : due) {
        try {
            // One ended by time counts as finished; one left without a window is recorded as
            // unfinished and leaves no notice.
            EndNotice notice = end(login, byTime, byTime);
            notice.at = now;
            if (byTime)
                m_notices[login] = notice;
        } catch (const std::exception&) {
            // Tried again at the next sweep; the attempt stays as it is meanwhile.
        }
    }
}

// Hands a notice out once: a second call finds nothing.
std::optional<EndNotice> AttemptTable::takeNotice(const QString& login)
{
    const auto it = m_notices.find(login);
    if (it == m_notices.end())
        return std::nullopt;
    EndNotice n = it->second;
    m_notices.erase(it);
    return n;
}

// A session has to be released before it is destroyed, or takeOver() would later call into a dead
// holder.
void AttemptTable::release(const AttemptHolder* session)
{
    for (auto& [login, live] : m_live)
        if (live->holder == session) {
            live->holder = nullptr;
            live->seenAt = m_clock.nowMs(); // the wait for a window counts from here
        }
}

void AttemptTable::takeOver(LiveAttempt& live, AttemptHolder* by)
{
    AttemptHolder* old = live.holder;
    // The new holder is set before the old one is told, so a release() of the old one during those
    // calls matches nothing and leaves the new one in place. Taking over from itself only renews
    // holderSeen.
    live.holder = by;
    live.holderSeen = m_clock.nowMs();
    if (old && old != by) {
        old->noteTakenOver();
        if (onTakenOver)
            onTakenOver(old);
    }
}

// None means no limit, while 0 means the limit has passed but no sweep has ended the attempt yet.
std::optional<qint64> AttemptTable::timeLeft(const LiveAttempt& live) const
{
    if (!live.endsAt)
        return std::nullopt;
    return std::max<qint64>(0, *live.endsAt - m_clock.nowMs());
}

} // namespace judge
