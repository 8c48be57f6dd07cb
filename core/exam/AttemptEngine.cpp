// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/AttemptEngine.h"

#include "core/exam/Grading.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace exam {

// Holds an attempt as a fixed plan over the test's bytes and a growing list of judgements, whose
// length alone tells which question stands. A new attempt draws its plan or just counts the
// records; a kept one is rebuilt by replaying its judgements. Judging changes nothing: the result
// must be applied before the next question stands. Answers are translated from the place shown to
// the record's own number before they are compared or kept.
TQuestionRec TestBytes::record(int index) const
{
    if (index < 0 || index >= wholeRecords())
        throw std::out_of_range("a planned record outside the test");
    TQuestionRec rec;
    // The index is widened before multiplying: at 640 bytes a record an int product would overflow
    // from index 3,355,444.
    std::memcpy(&rec, bytes.constData() + qsizetype(index) * kRecordSize, kRecordSize);
    return rec;
}

AttemptEngine AttemptEngine::begin(std::shared_ptr<const TestBytes> test, const ExamOptions& options,
                                   QRandomGenerator& random)
{
    AttemptEngine e;
    const qsizetype whole = test->wholeRecords();
    if (options.anyOn()) {
        // The whole records only: a plan cannot place a part of one.
        std::vector<TQuestionRec> records(static_cast<size_t>(whole));
        if (whole > 0)
            std::memcpy(records.data(), test->bytes.constData(), records.size() * kRecordSize);
        e.m_plan = AttemptPlan::make(records, options, random).questions();
    } else {
        // Zero or more here marks an in-order attempt, even for an empty test; -1 means the plan
        // list is used.
        e.m_inOrder = static_cast<int>(std::min<qsizetype>(whole, kMaxAttemptQuestions));
        e.m_shortTail = test->bytes.size() % kRecordSize != 0;
    }
    // The window's counters are 16-bit: a larger test is asked as far as they reach.
    if (e.questionCount() > kMaxAttemptQuestions) {
        // The tail comes after the last whole record, so it is the first to go: 65,535 records and
        // a tail would make 65,536 questions.
        e.m_shortTail = false;
        if (e.m_inOrder < 0)
            e.m_plan.resize(kMaxAttemptQuestions);
    }
    e.m_test = std::move(test);
    return e;
}

// Checks everything kept against the test before use and throws std::invalid_argument on a
// mismatch, so no half-restored attempt is returned.
AttemptEngine AttemptEngine::resume(std::shared_ptr<const TestBytes> test, KeptPlan plan, bool shortTail,
                                    const std::vector<Judgement>& judged)
{
    AttemptEngine e;
    e.m_test = std::move(test);
    e.m_plan = std::move(plan.questions);
    e.m_inOrder = plan.inOrder;
    e.m_shortTail = shortTail;
    if (e.m_inOrder > e.m_test->wholeRecords())
        throw std::invalid_argument("a kept plan names a record the test does not hold");
    for (const PlannedQuestion& q : e.m_plan) {
        if (q.record < 0 || q.record >= e.m_test->wholeRecords())
            throw std::invalid_argument("a kept plan names a record the test does not hold");
    }
    if (e.questionCount() > kMaxAttemptQuestions)
        throw std::invalid_argument("a kept plan longer than an attempt may be");
    for (const Judgement& j : judged) {
        // With two judgements replayed, the next must carry seq 3; a gap, a repeat or one past the
        // end is refused.
        if (j.seq != e.currentSeq() || e.stage() == Stage::Done)
            throw std::invalid_argument("a kept judgement out of its attempt's order");
        // Replaying through apply also rebuilds the count of right answers, which is not kept
        // separately.
        e.apply(j);
    }
    return e;
}

// Does no range check: callers must pass 0 to planSize() - 1.
PlannedQuestion AttemptEngine::planned(int index) const
{
    if (m_inOrder >= 0) {
        PlannedQuestion q;
        q.record = index;
        return q;
    }
    return m_plan[static_cast<size_t>(index)];
}

// With ten planned questions and a short tail, 0 to 9 judgements give Question, 10 give Unreadable
// and 11 give Done.
AttemptEngine::Stage AttemptEngine::stage() const
{
    const int at = judgedCount();
    if (at < planSize())
        return Stage::Question;
    if (m_shortTail && at == planSize())
        return Stage::Unreadable;
    return Stage::Done;
}

int AttemptEngine::recordOf(int seq) const
{
    return seq >= 1 && seq <= planSize() ? planned(seq - 1).record : -1;
}

int AttemptEngine::currentRecord() const
{
    return recordOf(currentSeq());
}

TQuestionRec AttemptEngine::original() const
{
    if (stage() != Stage::Question)
        throw std::logic_error("no question stands in the attempt");
    return m_test->record(currentRecord());
}

TQuestionRec AttemptEngine::shown() const
{
    return AttemptPlan::shown(original(), planned(judgedCount()));
}

int AttemptEngine::originalAnswer(int place) const
{
    if (stage() != Stage::Question)
        return 0;
    return AttemptPlan::originalAnswer(planned(judgedCount()), place);
}

int AttemptEngine::rightPlace() const
{
    // The last planned question is still on the window, so the place comes from that one.
    if (stage() == Stage::Unreadable && planSize() > 0) {
        const PlannedQuestion last = planned(planSize() - 1);
        return AttemptPlan::shown(m_test->record(last.record), last).RightAnswer;
    }
    return shown().RightAnswer;
}

// An empty result means the press is refused and nothing is to be applied; a judgement with answer
// 0 means the question was passed over and still counts as asked.
std::optional<Judgement> AttemptEngine::judge(int place) const
{
    Judgement j;
    j.seq = currentSeq();
    switch (stage()) {
    case Stage::Done:
        return std::nullopt;
    case Stage::Unreadable: {
        if (place == 0)
            return j;
        // The window still shows the question before it, and an answer pressed now is judged
        // by that one's key, as over the file, and kept with the unreadable one.
        if (planSize() == 0 || place < 1 || place > kAnswerCount)
            return std::nullopt;
        // The planSize() check above keeps this index from becoming -1 when the file holds nothing
        // but a short record.
        const PlannedQuestion before = planned(planSize() - 1);
        const TQuestionRec rec = m_test->record(before.record);
        if (AttemptPlan::shown(rec, before).answer(place - 1).length == 0)
            return std::nullopt;
        j.answer = AttemptPlan::originalAnswer(before, place);
        // The test for 0 keeps a record whose RightAnswer is 0 from making a missing answer right.
        j.right = j.answer != 0 && rec.RightAnswer == j.answer;
        return j;
    }
    case Stage::Question:
        break;
    }
    if (place == 0)
        return j;
    if (place < 1 || place > kAnswerCount || shown().answer(place - 1).length == 0)
        return std::nullopt; // no such button is enabled on the window
    // Judged by the record's own answer numbers, whatever places they were shown at.
    j.answer = originalAnswer(place);
    // If the record's answer 2 is shown at place 4, pressing 4 gives j.answer 2, which is right
    // when RightAnswer is 2.
    j.right = j.answer != 0 && original().RightAnswer == j.answer;
    return j;
}

// Moves the attempt on by one question; a judgement applied twice throws, since its seq is no
// longer the current one.
void AttemptEngine::apply(const Judgement& j)
{
    if (j.seq != currentSeq() || stage() == Stage::Done)
        throw std::logic_error("a judgement out of its attempt's order");
    m_judged.push_back(j);
    if (j.right)
        ++m_right;
}

// Applies nothing itself: the caller must apply these in the order given. With 7 of 10 judged it
// returns 8, 9 and 10, a short tail included in the count.
std::vector<Judgement> AttemptEngine::rest() const
{
    std::vector<Judgement> out;
    for (int seq = currentSeq(); seq <= questionCount(); ++seq)
        out.push_back(Judgement{seq, 0, false});
    return out;
}

Totals AttemptEngine::totals() const
{
    Totals t;
    t.asked = judgedCount();
    t.right = m_right;
    // The casts lose nothing, as begin and resume both hold an attempt to 65,535 questions; with
    // none asked the mark is 0 and markFor is not called.
    t.mark =
        t.asked > 0 ? markFor(static_cast<std::uint16_t>(t.right), static_cast<std::uint16_t>(t.asked)) : 0;
    return t;
}

} // namespace exam
