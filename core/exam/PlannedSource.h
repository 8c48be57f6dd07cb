// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test under exam options (core/exam/ExamPlan.h): the attempt follows one plan made at its
// first question, run by the attempt engine (core/exam/AttemptEngine.h) as the judge runs it.
// Shown again within the attempt, the quiz keeps that plan and its records and, as over the
// file, starts from the plan's beginning. The plan is let go at the end step.
//
// The records come from the questions file itself, which the window's slot opens at each show
// and fails as it always does, or from memory (the workspace's test as it is being edited).

#include "core/exam/AttemptEngine.h"
#include "core/exam/ExamPlan.h"
#include "core/exam/QuestionSource.h"

#include <memory>

namespace exam {

// Where a plan's records come from.
class PlanRecords
{
public:
    virtual ~PlanRecords() = default;
    // The show step; fails as the source itself does.
    virtual void open() = 0;
    virtual void close() = 0;
    // Whether the last show succeeded (a step after a failed one fails as the file does).
    virtual bool isOpen() const = 0;
    // The whole records, read once an attempt needs a plan: a plan cannot place a part of one.
    virtual std::vector<TQuestionRec> wholeRecords() = 0;
    virtual QString fileName() const = 0;
    virtual bool recordsHere() const = 0;
};

class PlannedSource final : public QuestionSource
{
public:
    // Over the questions file `name`, through the window's slot.
    PlannedSource(QuestionSlot& slot, QString name, ExamOptions options);
    // Over records in memory, judged as the file is and recording nothing.
    PlannedSource(std::vector<TQuestionRec> records, QString name, ExamOptions options);
    PlannedSource(std::unique_ptr<PlanRecords> records, QString name, ExamOptions options);
    ~PlannedSource() override;
    void open() override;
    void close() override { m_from->close(); }
    bool questionFollows() override;
    void readQuestion(TQuestionRec& into) override;
    Verdict judge(const TQuestionRec& shown, int answer) override;
    bool recordsHere() const override { return m_from->recordsHere(); }
    QString fileName() const override { return m_from->fileName(); }
    std::optional<Origin> origin() const override;
    int originalAnswer(int place) const override;
    int timeMinutes() const override { return m_options.timeMinutes; }
    std::vector<Origin> unread() const override;
    const ExamOptions& options() const { return m_options; }
    QString describedOptions() const override { return m_options.described(); }
    // The attempt ended before its plan did (its time limit): the next one draws afresh.
    void attemptEnded() override { m_engine.reset(); }
    // Shown again within an attempt, it keeps its plan.
    bool keepsAttempt() const override { return m_engine.has_value(); }
    const QString& name() const { return m_name; }

private:
    std::unique_ptr<PlanRecords> m_from;
    QString m_name;
    ExamOptions m_options;
    PlanRandom m_random;
    std::vector<TQuestionRec> m_records;
    std::optional<AttemptEngine> m_engine;
    bool m_shown = false;                  // the engine's current question is on screen
    std::optional<PlannedQuestion> m_last; // the question last read, as planned
};

} // namespace exam
