// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions file itself under exam options (core/exam/ExamPlan.h): the window's slot opens
// it at each show and fails as it always does, and the attempt follows one plan made at its
// first question. Shown again within the attempt, the quiz keeps that plan and its records and,
// as over the file, starts from the plan's beginning. The plan is let go at the end step.

#include "core/exam/ExamPlan.h"
#include "core/exam/QuestionSource.h"

namespace exam {

class PlannedSource final : public QuestionSource
{
public:
    PlannedSource(QuestionSlot& slot, QString name, ExamOptions options);
    void open() override;
    void close() override { m_slot.CloseSlot(); }
    bool questionFollows() override;
    void readQuestion(TQuestionRec& into) override;
    Verdict judge(const TQuestionRec& shown, int answer) override;
    QString fileName() const override { return m_slot.attachedName(); }
    std::optional<Origin> origin() const override;
    int originalAnswer(int place) const override;
    int timeMinutes() const override { return m_options.timeMinutes; }
    std::vector<Origin> unread() const override;
    const ExamOptions& options() const { return m_options; }
    // The attempt ended before its plan did (its time limit): the next one draws afresh.
    void dropPlan() { m_plan.reset(); }

    // Whether this source still holds an attempt's plan (shown again, it keeps it).
    bool holdsPlan() const { return m_plan.has_value(); }
    const QString& name() const { return m_name; }

private:
    QuestionSlot& m_slot;
    QString m_name;
    ExamOptions m_options;
    PlanRandom m_random;
    std::vector<TQuestionRec> m_records;
    std::optional<AttemptPlan> m_plan;
    int m_next = 0;
    int m_last = -1;
};

} // namespace exam
