// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz window: takes the pupil through "tovi.rec" one record at a time, judges each answer
// at once and, at the end of the file, shows the totals and the mark. In a protected exam
// (`[exam] judge=` in the installation's settings) the judge reads the file and judges instead,
// and the window takes the very same steps over it (core/exam/QuestionSource.h).

#include "core/exam/AttemptObserver.h"
#include "core/exam/ExamClock.h"
#include "core/exam/QuestionSource.h"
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

class TAnsForm : public TForm, public Ui::TAnsForm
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

    // The quiz's state lives as long as the window: the counters belong to the running quiz,
    // not to one showing, and are reset only by the end step.
    TQuestionRec CurrentQuestion = zeroRecord();
    std::uint16_t AskedCount = 0;
    std::uint16_t RightCount = 0;
    std::uint16_t Grade = 0;
    QuestionSlot QuestionFile;

    // Whoever keeps results hears of each attempt through this; none by default.
    void setAttemptObserver(exam::AttemptObserver* observer) { m_observer = observer; }
    // In a protected exam, asks the pupil's name and class for the judge at each attempt's start
    // (when the installation asks for them); none: no attempt begins. The pupil's own program
    // then records nothing.
    using TypedName = exam::TypedName;
    void setNameAsker(std::function<std::optional<TypedName>()> ask) { m_askName = std::move(ask); }
    // Chooses the source of each show's questions (the program's composition root gives it):
    // none to go on with `current`. Without one, the questions file itself.
    using SourceChooser = std::function<std::unique_ptr<exam::QuestionSource>(
        QuestionSlot& slot, exam::QuestionSource* current, bool attemptRunning,
        std::function<std::optional<TypedName>()> askName)>;
    void setSourceChooser(SourceChooser choose) { m_choose = std::move(choose); }
    // Where this showing's questions come from.
    exam::QuestionSource& source();
    // Questions from `fixed` at every showing, whatever the installation names (the teacher's
    // workspace trying a test out); none: the file, or the judge, as the settings say.
    void useSource(std::unique_ptr<exam::QuestionSource> fixed);
    // Shows `record` as the first question of a fresh showing, for a preview that draws the
    // window itself; nothing is recorded.
    void showOnly(const TQuestionRec& record);

    // An attempt with a time limit shows the time left in the window's title, warns once when a
    // minute is left, and at the limit takes the end step, the questions not answered counted
    // as asked and wrong. The clock it is measured by (the system's unless a test gives one)
    // is looked at once a second, and at each tick().
    void setClock(const exam::Clock* clock) { m_clock = clock ? clock : &exam::Clock::system(); }
    void tick();

protected:
    void FormShow() override;
    void FormClose() override;
    // Keys 1 to 5 press the answer button of that number, as a click does; nothing when it is
    // disabled or hidden.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void questionStep();
    void endStep();
    void answerStep(int n);
    void startClock();
    void followJudgesClock();
    void timeUpStep();
    void stopClock();
    void setLabel3Look(const QFont& face, QColor colour);
    void releaseFocus();
    void chooseSource();
    exam::AttemptObserver* observer() const;

    std::array<TButton*, kAnswerCount> m_answerButtons{};
    exam::AttemptObserver* m_observer = nullptr;
    std::function<std::optional<TypedName>()> m_askName;
    SourceChooser m_choose;
    std::unique_ptr<exam::QuestionSource> m_source;
    bool m_fixedSource = false;
    // An attempt runs from the first "Вопрос" press on a fresh quiz to the end step, across
    // closing and showing the window again.
    bool m_attemptRunning = false;
    int m_recordNo = 0; // records read since the file was opened

    const exam::Clock* m_clock = &exam::Clock::system();
    QTimer m_ticker;
    std::optional<qint64> m_endsAt; // the running attempt's time limit on m_clock
    bool m_warned = false;
    QPointer<QMessageBox> m_warning;
    QString m_title; // the window's own title, without the time left
};

extern TAnsForm* AnsForm;
