// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz's attempt as the quiz window runs it, display-free: the show step, "Вопрос", an answer
// and the clock, each question counted, the mark, the time limit and what is told to whoever
// keeps results. Its questions come from a source (core/exam/QuestionSource.h): the file itself,
// the file under exam options, or the judge of a protected exam, which runs the attempt itself
// (core/exam/AttemptEngine.h) and whose counters this then follows. The window only draws what
// this tells its view (core/exam/QuizView.h).
//
// Over the file every step is as it always was: the counters belong to the running quiz, not to
// one showing, and are reset only by the end step; a window shown again reads the file again
// from its first record.

#include "core/exam/AttemptObserver.h"
#include "core/exam/ExamClock.h"
#include "core/exam/QuestionSource.h"
#include "core/exam/QuizView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace exam {

class QuizRun
{
public:
    using NameAsker = std::function<std::optional<TypedName>()>;
    // Chooses the source of each show's questions: none to go on with `current`.
    using SourceChooser = std::function<std::unique_ptr<QuestionSource>(
        QuestionSlot& slot, QuestionSource* current, bool attemptRunning, NameAsker askName)>;

    QuizRun(QuestionSlot& slot, QuizView& view) : m_slot(slot), m_view(view) {}

    void setObserver(AttemptObserver* observer) { m_observer = observer; }
    void setNameAsker(NameAsker ask) { m_askName = std::move(ask); }
    void setSourceChooser(SourceChooser choose) { m_choose = std::move(choose); }
    // Questions from `fixed` at every showing, whatever the installation names; none: as chosen.
    void useSource(std::unique_ptr<QuestionSource> fixed);
    void setClock(const Clock* clock) { m_clock = clock ? clock : &Clock::system(); }
    QuestionSource& source();

    // The show step; throws as opening the file does.
    void show();
    // The window closes; throws as closing the file does.
    void close();
    // "Вопрос": the next question or the end step; throws as reading the file does, the
    // question counted as asked all the same.
    void press();
    // The answer button `n` (1 to 5).
    void answer(int n);
    // The clock looked at: the time shown, the warning, the end at the limit.
    void tick();
    // Forgets the attempt without an end step (a preview that draws the window itself).
    void reset();

    // The counters and the question on screen, as the window's fields keep them.
    TQuestionRec current = zeroRecord();
    std::uint16_t asked = 0;
    std::uint16_t right = 0;
    std::uint16_t grade = 0;

private:
    void chooseSource();
    AttemptObserver* observer() const;
    void questionStep();
    void endStep();
    void startClock();
    void followSourcesClock();
    void timeUpStep();
    void stopClock();

    QuestionSlot& m_slot;
    QuizView& m_view;
    AttemptObserver* m_observer = nullptr;
    NameAsker m_askName;
    SourceChooser m_choose;
    std::unique_ptr<QuestionSource> m_source;
    bool m_fixedSource = false;
    // An attempt runs from the first "Вопрос" press on a fresh quiz to the end step, across
    // closing and showing the window again.
    bool m_attemptRunning = false;
    int m_recordNo = 0; // records read since the file was opened

    const Clock* m_clock = &Clock::system();
    std::optional<qint64> m_endsAt; // the running attempt's time limit on m_clock
    bool m_warned = false;
    bool m_ticking = false;
};

} // namespace exam
