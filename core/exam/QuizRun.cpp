// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/QuizRun.h"

#include "core/exam/Grading.h"
#include "core/questions/QuestionsFolder.h"

#include <QFileInfo>

namespace exam {

void QuizRun::useSource(std::unique_ptr<QuestionSource> fixed)
{
    m_fixedSource = fixed != nullptr;
    m_source = std::move(fixed);
}

void QuizRun::reset()
{
    m_attemptRunning = false;
    asked = 0;
    right = 0;
}

void QuizRun::chooseSource()
{
    if (m_fixedSource)
        return;
    if (!m_choose) {
        m_source = std::make_unique<SlotSource>(m_slot, questions::questionsFileName());
        return;
    }
    if (std::unique_ptr<QuestionSource> made = m_choose(m_slot, m_source.get(), m_attemptRunning, m_askName))
        m_source = std::move(made);
}

QuestionSource& QuizRun::source()
{
    // Before the first show: the file slot, not yet open, fails as a closed slot does.
    if (!m_source)
        m_source = std::make_unique<SlotSource>(m_slot, questions::questionsFileName());
    return *m_source;
}

AttemptObserver* QuizRun::observer() const
{
    return m_source && m_source->recordsHere() ? m_observer : nullptr;
}

void QuizRun::show()
{
    m_view.showCaptions();
    chooseSource();
    m_source->open();
    m_recordNo = 0;
    m_view.showReady();
}

void QuizRun::close()
{
    source().close();
}

void QuizRun::press()
{
    m_view.clearVerdict();
    const bool more = source().questionFollows();
    if (source().declined())
        return; // a protected exam's name dialog closed: no attempt begins, as over the file
    if (!m_attemptRunning) {
        m_attemptRunning = true;
        // No attempt begins when the pupil closes the name dialog or the program is ending: the
        // window then takes no question.
        if (observer() && !observer()->attemptStarted(QFileInfo(m_source->fileName()).absoluteFilePath())) {
            m_attemptRunning = false;
            return;
        }
        if (const QString options = m_source->describedOptions(); observer() && !options.isEmpty())
            observer()->attemptOptions(options);
        startClock();
    }
    if (const std::optional<Totals> kept = source().counters(); more && kept) {
        // A source that keeps the attempt (a judge) numbers its questions itself: a window shown
        // again, or back after a crash, goes on from the attempt's own counters.
        asked = static_cast<std::uint16_t>(kept->asked - 1);
        right = static_cast<std::uint16_t>(kept->right);
    }
    if (more)
        questionStep();
    else
        endStep();
    followSourcesClock();
}

void QuizRun::questionStep()
{
    ++asked;
    m_view.showNumber(asked, right);
    try {
        source().readQuestion(current);
    } catch (...) {
        // Counted as asked all the same, as the end step's total will show: the results get
        // its row too, or the attempt's figures would disagree with its rows.
        if (observer())
            observer()->questionUnreadable(asked, m_recordNo + 1);
        throw;
    }
    ++m_recordNo;
    if (observer()) {
        // Results stay per record and per the record's own answer numbers, whatever the order shown.
        const std::optional<QuestionSource::Origin> origin = source().origin();
        const TQuestionRec& kept = origin ? origin->record : current;
        observer()->questionRead(asked, origin ? origin->recordNo : m_recordNo,
                                 QByteArrayView(recordBytes(kept), kRecordSize));
    }
    m_view.showQuestion(current);
}

void QuizRun::endStep()
{
    if (const std::optional<Totals> judged = source().totals()) {
        asked = static_cast<std::uint16_t>(judged->asked);
        right = static_cast<std::uint16_t>(judged->right);
        grade = static_cast<std::uint16_t>(judged->mark);
    } else if (asked > 0) {
        grade = markFor(right, asked);
    }
    // A file without questions has no mark to give.
    m_view.showEnd(asked, right, asked > 0 ? std::optional<int>(grade) : std::nullopt);
    m_attemptRunning = false;
    stopClock();
    if (observer())
        observer()->attemptFinished(asked, right, asked > 0 ? grade : 0);
    asked = 0;
    right = 0;
}

void QuizRun::answer(int n)
{
    const Verdict verdict = source().judge(current, n);
    if (source().timeIsUp()) {
        // The judge's time limit came before the answer: it ended the attempt.
        endStep();
        m_view.showTimeUp();
        return;
    }
    if (observer())
        observer()->questionAnswered(source().originalAnswer(n), verdict.right);
    if (verdict.right)
        ++right;
    if (const std::optional<Totals> kept = source().counters())
        right = static_cast<std::uint16_t>(kept->right);
    m_view.showVerdict(verdict.right, verdict.rightAnswer);
    followSourcesClock();
}

void QuizRun::startClock()
{
    const int minutes = source().timeMinutes();
    if (minutes <= 0)
        return;
    m_endsAt = m_clock->nowMs() + qint64(minutes) * 60'000;
    m_warned = false;
    m_ticking = true;
    m_view.tickEverySecond(true);
    tick();
}

void QuizRun::followSourcesClock()
{
    // In a protected exam the judge's clock alone counts; this one only shows it.
    const std::optional<qint64> left = m_attemptRunning ? source().timeLeftMs() : std::nullopt;
    if (!left) {
        // Without a time limit the clock still looks in on a judge's attempt now and then, so
        // that an attempt ended there meanwhile is known within two seconds.
        if (m_attemptRunning && !source().recordsHere() && !m_ticking) {
            m_ticking = true;
            m_view.tickEverySecond(true);
        }
        return;
    }
    if (!m_endsAt)
        m_warned = false;
    m_endsAt = m_clock->nowMs() + *left;
    if (!m_ticking) {
        m_ticking = true;
        m_view.tickEverySecond(true);
    }
    m_view.showTimeLeft(*left);
}

void QuizRun::tick()
{
    if (m_attemptRunning && !source().recordsHere() && m_view.isShown()) {
        if (!source().stillRunning()) {
            // Ended at the judge meanwhile: its End comes with the next step, taken now.
            m_view.clearVerdict();
            if (!source().questionFollows()) {
                const bool byTime = source().timeIsUp();
                endStep();
                if (byTime)
                    m_view.showTimeUp();
            }
            return;
        }
        // The judge's deadline as it stands now: one it moved is shown within the second.
        if (const std::optional<qint64> left = source().timeLeftMs(); left && source().timeMinutes() <= 0)
            m_endsAt = m_clock->nowMs() + *left;
    }
    if (!m_endsAt)
        return;
    const qint64 left = *m_endsAt - m_clock->nowMs();
    if (left <= 0) {
        timeUpStep();
        return;
    }
    m_view.showTimeLeft(left);
    if (left <= 60'000 && !m_warned) {
        m_warned = true;
        m_view.warnOneMinuteLeft();
    }
}

void QuizRun::stopClock()
{
    m_endsAt.reset();
    m_ticking = false;
    m_view.tickEverySecond(false);
    m_view.showTimeLeft(std::nullopt);
}

void QuizRun::timeUpStep()
{
    stopClock();
    if (!m_attemptRunning)
        return;
    m_view.clearVerdict();
    if (source().timeMinutes() <= 0) {
        // The judge keeps the time, and has ended the attempt by its clock: its End brings the
        // totals, now or, to a hidden window, at its next "Вопрос". Should the judge's clock be
        // a little behind this one, the question it still gives is shown.
        if (!m_view.isShown())
            return;
        if (source().questionFollows()) {
            questionStep();
            followSourcesClock();
            return;
        }
    } else {
        // The questions not read count as asked and wrong, each with its row in the results.
        for (const QuestionSource::Origin& o : source().unread()) {
            ++asked;
            if (observer())
                observer()->questionRead(asked, o.recordNo,
                                         QByteArrayView(recordBytes(o.record), kRecordSize));
        }
        if (observer())
            observer()->attemptTimedOut();
        m_source->attemptEnded();
    }
    endStep();
    m_view.showTimeUp();
}

} // namespace exam
