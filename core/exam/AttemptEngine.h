// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One attempt of a protected exam, whole: its plan (order, draw and shuffle), each question
// asked and judged once, the counters, the time limit and the end. It knows no clock, socket
// or store: whoever runs it commits each judgement before telling it (so that a kill at any
// moment loses nothing told), and gives it the time. Its state is a plan and the judgements
// made, so a store can keep it and make it again after any fault.
//
// One pass: a question judged (answered, or passed over with "Вопрос") is never asked or
// counted again; the one on screen and not yet answered is shown again, counted once, when the
// window is shown again or comes back on another connection.

#include "core/exam/ExamPlan.h"
#include "core/exam/Totals.h"
#include "core/questions/QuestionRec.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace exam {

// The counters' range: an attempt asks at most this many questions.
constexpr int kMaxAttemptQuestions = 65535;

// The bytes of a test as an attempt runs over them, and their fingerprint.
struct TestBytes
{
    QByteArray bytes;
    QString sha256;
    qsizetype wholeRecords() const { return bytes.size() / kRecordSize; }
    TQuestionRec record(int index) const;
};

// A question judged: the record's own number of the answer given (0: none) and whether right.
struct Judgement
{
    int seq = 0; // from 1
    int answer = 0;
    bool right = false;
};

// An attempt's plan as kept: its questions in order, or, for a test asked as it stands, only
// how many of its records (a 65,535-question test asked in order keeps no plan to speak of).
struct KeptPlan
{
    std::vector<PlannedQuestion> questions;
    int inOrder = -1; // the records 0 to inOrder - 1 in the file's order, answers in place
};

class AttemptEngine
{
public:
    // A new attempt over `test` under `options`: with every option off, the records in the
    // file's order and, after them, a short last record when the file has one.
    static AttemptEngine begin(std::shared_ptr<const TestBytes> test, const ExamOptions& options,
                               QRandomGenerator& random);
    // An attempt made again from what a store kept of it.
    static AttemptEngine resume(std::shared_ptr<const TestBytes> test, KeptPlan plan, bool shortTail,
                                const std::vector<Judgement>& judged);

    // What stands at the current question.
    enum class Stage
    {
        Question,   // a question to show: current()
        Unreadable, // a short last record: counted as asked; the question before it stays shown
        Done,       // every question judged: the end step
    };
    Stage stage() const;
    int questionCount() const { return planSize() + (m_shortTail ? 1 : 0); }
    int judgedCount() const { return static_cast<int>(m_judged.size()); }
    int rightCount() const { return m_right; }
    // The number of the current question in the attempt (from 1).
    int currentSeq() const { return judgedCount() + 1; }
    // The current question as the window shows it (its answers in the planned places), and as
    // the file holds it, with its place there (from 0).
    TQuestionRec shown() const;
    TQuestionRec original() const;
    int currentRecord() const;
    // The record's own number of the answer shown at `place` (1..5); 0 for an empty place.
    int originalAnswer(int place) const;
    // The place the right answer is shown at.
    int rightPlace() const;

    // The judgement of the current question: the answer at `place` (1..5), or none (0: passed
    // over with "Вопрос", or unreadable). Not applied until apply(); none when the place is empty.
    std::optional<Judgement> judge(int place) const;
    void apply(const Judgement& j);
    // Every question not yet judged, judged unanswered (the time limit).
    std::vector<Judgement> rest() const;

    Totals totals() const;
    KeptPlan plan() const { return KeptPlan{m_plan, m_inOrder}; }
    // The plan's question at `index` (from 0).
    PlannedQuestion planned(int index) const;
    bool shortTail() const { return m_shortTail; }
    const std::vector<Judgement>& judged() const { return m_judged; }
    const std::shared_ptr<const TestBytes>& test() const { return m_test; }
    // The question `seq` (from 1) as planned: its record's place (from 0), or -1 for a short tail.
    int recordOf(int seq) const;

private:
    std::shared_ptr<const TestBytes> m_test;
    int planSize() const { return m_inOrder >= 0 ? m_inOrder : static_cast<int>(m_plan.size()); }

    std::vector<PlannedQuestion> m_plan; // empty when the test is asked in order
    int m_inOrder = -1;
    bool m_shortTail = false;
    std::vector<Judgement> m_judged;
    int m_right = 0;
};

} // namespace exam
