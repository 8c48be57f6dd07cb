// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the quiz window's questions and verdicts come from: the questions file itself through
// the window's slot, or, in a protected exam, the judge (core/judge/JudgeSource.h), which alone
// reads the file. The window takes the same steps over either and meets the same failures: each
// step throws as the slot would (EInOutError with its code), so what the pupil sees is the same.

#include "core/exam/Totals.h"
#include "core/questions/QuestionRec.h"
#include "core/questions/QuestionSlot.h"

#include <optional>
#include <vector>

namespace exam {

// The name and class a pupil typed at an attempt's start.
struct TypedName
{
    QString name, group;
};

struct Verdict
{
    bool right = false;
    int rightAnswer = 0; // the right answer's number, told once the answer is given
};

class QuestionSource
{
public:
    virtual ~QuestionSource() = default;
    // The show step.
    virtual void open() = 0;
    // The window closes.
    virtual void close() = 0;
    // "Вопрос": whether a question follows (else the end step comes).
    virtual bool questionFollows() = 0;
    // The question announced; a protected source leaves the right-answer byte 0.
    virtual void readQuestion(TQuestionRec& into) = 0;
    virtual Verdict judge(const TQuestionRec& shown, int answer) = 0;
    // The judge's figures for the end step just announced; none from the file itself.
    virtual std::optional<Totals> totals() { return std::nullopt; }
    // Whether the last questionFollows() began no attempt because the pupil declined to give a
    // name (a protected exam asks it there); the window then takes no step.
    virtual bool declined() const { return false; }
    // Whether the pupil's own program keeps results (not in a protected exam).
    virtual bool recordsHere() const { return true; }
    virtual QString fileName() const = 0;

    // The question last read as the file holds it, when the source shows it otherwise (a
    // shuffled or drawn attempt): the record's place in the file (from 1) and its bytes.
    struct Origin
    {
        int recordNo = 0;
        TQuestionRec record;
    };
    virtual std::optional<Origin> origin() const { return std::nullopt; }
    // The record's own number of the answer shown at `place` (1 to 5) of the question last read.
    virtual int originalAnswer(int place) const { return place; }

    // The attempt's time limit in minutes when the window keeps it itself; 0: none.
    virtual int timeMinutes() const { return 0; }
    // The questions the attempt has not read yet, as the file holds them, for the records when
    // the window's time limit ends it.
    virtual std::vector<Origin> unread() const { return {}; }
    // The time the attempt has left when the source keeps its limit (a judge), as of the last
    // question or verdict; none: no limit there.
    virtual std::optional<qint64> timeLeftMs() const { return std::nullopt; }
    // Whether the source's time limit ended the attempt at the last answer (the end step
    // follows, with totals()), or the end step just announced.
    virtual bool timeIsUp() const { return false; }
    // The attempt's counters as a source that keeps them (a judge) gave them with the last
    // question (asked: its number) or verdict; none: the window counts.
    virtual std::optional<Totals> counters() const { return std::nullopt; }
    // For an idle window: whether the attempt the source keeps still runs; false when it ended
    // meanwhile, and the next "Вопрос" then gets its end step.
    virtual bool stillRunning() { return true; }
    // Whether the source holds a running attempt's plan or place, so that the window shown
    // again keeps it rather than a new source.
    virtual bool keepsAttempt() const { return false; }
    // The exam options the attempt runs under, as the results keep them; empty when none.
    virtual QString describedOptions() const { return {}; }
    // The attempt ended before its plan did (its time limit): the next one begins afresh.
    virtual void attemptEnded() {}
};

// The file itself, through the window's own slot.
class SlotSource final : public QuestionSource
{
public:
    SlotSource(QuestionSlot& slot, QString name) : m_slot(slot), m_name(std::move(name)) {}
    void open() override
    {
        m_slot.AttachName(m_name);
        m_slot.OpenExisting(kRecordSize);
    }
    void close() override { m_slot.CloseSlot(); }
    bool questionFollows() override { return !m_slot.AtEnd(); }
    void readQuestion(TQuestionRec& into) override { m_slot.ReadNext(into); }
    Verdict judge(const TQuestionRec& shown, int answer) override
    {
        return {shown.RightAnswer == answer, shown.RightAnswer};
    }
    QString fileName() const override { return m_slot.attachedName(); }

private:
    QuestionSlot& m_slot;
    QString m_name;
};

} // namespace exam
