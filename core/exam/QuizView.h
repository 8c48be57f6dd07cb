// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the quiz window shows of an attempt, as the attempt's run (core/exam/QuizRun.h) tells it:
// the window draws, the run decides. Each call is one thing a pupil sees change.

#include "core/questions/QuestionRec.h"

#include <QtGlobal>
#include <optional>

namespace exam {

class QuizView
{
public:
    virtual ~QuizView() = default;
    // The show step, before the file is opened: the totals' captions without figures.
    virtual void showCaptions() = 0;
    // The show step done: no question, the prompt to begin, "Вопрос" the one button enabled.
    virtual void showReady() = 0;
    // A step begins: the verdict's place loses its colour.
    virtual void clearVerdict() = 0;
    // The question about to be read is number `asked`, `right` answered right so far.
    virtual void showNumber(int asked, int right) = 0;
    // The question read, as shown: its lines and answers, a button for each filled answer.
    virtual void showQuestion(const TQuestionRec& shown) = 0;
    virtual void showVerdict(bool right, int rightAnswer) = 0;
    // The end step: the totals, and the mark (none when no question was asked).
    virtual void showEnd(int asked, int right, std::optional<int> mark) = 0;
    // The time limit ended the attempt.
    virtual void showTimeUp() = 0;
    // The time left, or none (no limit, or the attempt is over).
    virtual void showTimeLeft(std::optional<qint64> ms) = 0;
    virtual void warnOneMinuteLeft() = 0;
    // The clock's look, once a second, while an attempt runs on a limit or at a judge.
    virtual void tickEverySecond(bool on) = 0;
    // Whether the window is on the screen (a hidden one takes no step of its own).
    virtual bool isShown() const = 0;
};

} // namespace exam
