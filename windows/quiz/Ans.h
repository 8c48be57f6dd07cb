// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz window: takes the pupil through "tovi.rec" one record at a time, judges each answer
// at once and, at the end of the file, shows the totals and the mark. The attempt itself is the
// core's (core/exam/QuizRun.h), over the file or, in a protected exam (`[exam] judge=` in the
// installation's settings), over the judge, which reads the file and judges instead; the window
// draws what it is told.

#include "core/exam/AttemptObserver.h"
#include "core/exam/ExamClock.h"
#include "core/exam/QuestionSource.h"
#include "core/exam/QuizRun.h"
#include "core/exam/QuizView.h"
#include "core/questions/QuestionRec.h"
#include "core/questions/QuestionSlot.h"
#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "ui_Ans.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QTimer>

class QMessageBox;

class TAnsForm : public TForm, public Ui::TAnsForm, private exam::QuizView
{
    Q_OBJECT
public:
    explicit TAnsForm(QWidget* parent = nullptr);

    void Button1Click();
    void Button2Click() { answerStep(1); }
    void Button3Click() { answerStep(2); }
    void Button4Click() { answerStep(3); }
    void Button5Click() { answerStep(4); }
    void Button6Click() { answerStep(5); }

    QuestionSlot QuestionFile;

private:
    // The attempt itself: the window draws what it says.
    exam::QuizRun m_run{QuestionFile, *this};

public:
    // The quiz's state lives as long as the window: the counters belong to the running quiz,
    // not to one showing, and are reset only by the end step.
    TQuestionRec& CurrentQuestion = m_run.current;
    std::uint16_t& AskedCount = m_run.asked;
    std::uint16_t& RightCount = m_run.right;
    std::uint16_t& Grade = m_run.grade;

    // Whoever keeps results hears of each attempt through this; none by default.
    void setAttemptObserver(exam::AttemptObserver* observer) { m_run.setObserver(observer); }
    // In a protected exam, asks the pupil's name and class for the judge at each attempt's start
    // (when the installation asks for them); none: no attempt begins. The pupil's own program
    // then records nothing.
    using TypedName = exam::TypedName;
    void setNameAsker(std::function<std::optional<TypedName>()> ask) { m_run.setNameAsker(std::move(ask)); }
    // Chooses the source of each show's questions (the program's composition root gives it):
    // none to go on with `current`. Without one, the questions file itself.
    using SourceChooser = exam::QuizRun::SourceChooser;
    void setSourceChooser(SourceChooser choose) { m_run.setSourceChooser(std::move(choose)); }
    // Where this showing's questions come from.
    exam::QuestionSource& source() { return m_run.source(); }
    // Questions from `fixed` at every showing, whatever the installation names (the teacher's
    // workspace trying a test out); none: the file, or the judge, as the settings say.
    void useSource(std::unique_ptr<exam::QuestionSource> fixed) { m_run.useSource(std::move(fixed)); }
    // Shows `record` as the first question of a fresh showing, for a preview that draws the
    // window itself; nothing is recorded.
    void showOnly(const TQuestionRec& record);

    // An attempt with a time limit shows the time left in the window's title, warns once when a
    // minute is left, and at the limit takes the end step, the questions not answered counted
    // as asked and wrong. The clock it is measured by (the system's unless a test gives one)
    // is looked at once a second, and at each tick().
    void setClock(const exam::Clock* clock) { m_run.setClock(clock); }
    void tick();

protected:
    void FormShow() override;
    void FormClose() override;
    // Keys 1 to 5 press the answer button of that number, as a click does; nothing when it is
    // disabled or hidden.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answerStep(int n);
    void setLabel3Look(const QFont& face, QColor colour);
    void releaseFocus();

    // What the attempt's run shows.
    void showCaptions() override;
    void showReady() override;
    void clearVerdict() override;
    void showNumber(int asked, int right) override;
    void showQuestion(const TQuestionRec& shown) override;
    void showVerdict(bool right, int rightAnswer) override;
    void showEnd(int asked, int right, std::optional<int> mark) override;
    void showTimeUp() override;
    void showTimeLeft(std::optional<qint64> ms) override;
    void warnOneMinuteLeft() override;
    void tickEverySecond(bool on) override;
    bool isShown() const override { return isVisible(); }

    std::array<TButton*, kAnswerCount> m_answerButtons{};
    QTimer m_ticker;
    QPointer<QMessageBox> m_warning;
    QString m_title; // the window's own title, without the time left
};

extern TAnsForm* AnsForm;
