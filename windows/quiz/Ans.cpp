// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/quiz/Ans.h"

#include "toolkit/Resources.h"

#include "core/exam/Grading.h"
#include "core/exam/MemorySource.h"
#include "core/exam/ShownText.h"
#include "core/questions/QuestionsFolder.h"
#include "toolkit/Guard.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

TAnsForm* AnsForm = nullptr;

namespace {
const QString kTotal = QStringLiteral("Всего вопросов: ");
const QString kRight = QStringLiteral("Правильных ответов: ");

QString number(unsigned value)
{
    return QString::number(value);
}

// "12:05": minutes and seconds left, a started second counted whole.
QString minutesAndSeconds(qint64 ms)
{
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

TAnsForm::TAnsForm(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    setOuterSize(QSize(435, 338));
    setBottomRoom(3); // the last totals line's descenders clear of the frame's bottom edge
    setWindowFont(toolkit::pixelFont(QString::fromLatin1(exam::kShownFont.family), exam::shownPixels(16)));
    setWindowIcon(toolkit::programIcon());
    Label10->setFont(toolkit::pixelFont(QStringLiteral("Baltica"), 20, true));
    Label10->setFontColor(clAqua);
    Label10->setColor(clBtnFace()); // its own colour, not the window's
    m_answerButtons = {Button2, Button3, Button4, Button5, Button6};

    toolkit::connectHandler(Button1, &QPushButton::clicked, this, &TAnsForm::Button1Click);
    toolkit::connectHandler(Button2, &QPushButton::clicked, this, &TAnsForm::Button2Click);
    toolkit::connectHandler(Button3, &QPushButton::clicked, this, &TAnsForm::Button3Click);
    toolkit::connectHandler(Button4, &QPushButton::clicked, this, &TAnsForm::Button4Click);
    toolkit::connectHandler(Button5, &QPushButton::clicked, this, &TAnsForm::Button5Click);
    toolkit::connectHandler(Button6, &QPushButton::clicked, this, &TAnsForm::Button6Click);

    m_title = windowTitle();
    m_ticker.setObjectName(QStringLiteral("TimeLimitTicker"));
    m_ticker.setInterval(1000);
    toolkit::connectHandler(&m_ticker, &QTimer::timeout, this, &TAnsForm::tick);
}

void TAnsForm::FormShow()
{
    Label11->setText(kTotal);
    Label12->setText(kRight);
    chooseSource();
    m_source->open();
    m_recordNo = 0;
    for (TLabel* l : {Label1, Label2, Label3, Label4})
        l->setText(QString());
    Label5->setText(QStringLiteral("Для начала опроса нажмите кнопку..."));
    for (TLabel* l : {Label6, Label7, Label8, Label9, Label10})
        l->setText(QString());
    for (TButton* b : m_answerButtons)
        b->setVisible(true);
    Button1->setEnabled(true);
    for (TButton* b : m_answerButtons)
        b->setEnabled(false);
    Button1->setFocus(Qt::OtherFocusReason);
}

void TAnsForm::keyPressEvent(QKeyEvent* event)
{
    const int n = event->key() - Qt::Key_1 + 1;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && n >= 1 && n <= kAnswerCount) {
        TButton* button = m_answerButtons[n - 1];
        if (button->isEnabled() && button->isVisible())
            button->click();
        return;
    }
    TForm::keyPressEvent(event);
}

void TAnsForm::FormClose()
{
    source().close();
}

void TAnsForm::useSource(std::unique_ptr<exam::QuestionSource> fixed)
{
    m_fixedSource = fixed != nullptr;
    m_source = std::move(fixed);
}

void TAnsForm::showOnly(const TQuestionRec& record)
{
    useSource(std::make_unique<exam::MemorySource>(std::vector<TQuestionRec>{record}));
    m_attemptRunning = false;
    AskedCount = 0;
    RightCount = 0;
    FormShow();
    Button1Click();
}

void TAnsForm::chooseSource()
{
    if (m_fixedSource)
        return;
    if (!m_choose) {
        m_source = std::make_unique<exam::SlotSource>(QuestionFile, questions::questionsFileName());
        return;
    }
    if (std::unique_ptr<exam::QuestionSource> made =
            m_choose(QuestionFile, m_source.get(), m_attemptRunning, m_askName))
        m_source = std::move(made);
}

exam::QuestionSource& TAnsForm::source()
{
    // Before the first show: the file slot, not yet open, fails as a closed slot does.
    if (!m_source)
        m_source = std::make_unique<exam::SlotSource>(QuestionFile, questions::questionsFileName());
    return *m_source;
}

exam::AttemptObserver* TAnsForm::observer() const
{
    return m_source && m_source->recordsHere() ? m_observer : nullptr;
}

void TAnsForm::Button1Click()
{
    Label10->setColor(clBtnFace());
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
    if (const std::optional<exam::Totals> kept = source().counters(); more && kept) {
        // A source that keeps the attempt (a judge) numbers its questions itself: a window shown
        // again, or back after a crash, goes on from the attempt's own counters.
        AskedCount = static_cast<std::uint16_t>(kept->asked - 1);
        RightCount = static_cast<std::uint16_t>(kept->right);
    }
    if (more)
        questionStep();
    else
        endStep();
    followJudgesClock();
}

void TAnsForm::startClock()
{
    const int minutes = source().timeMinutes();
    if (minutes <= 0)
        return;
    m_endsAt = m_clock->nowMs() + qint64(minutes) * 60'000;
    m_warned = false;
    m_ticker.start();
    tick();
}

void TAnsForm::followJudgesClock()
{
    // In a protected exam the judge's clock alone counts; this one only shows it.
    const std::optional<qint64> left = m_attemptRunning ? source().timeLeftMs() : std::nullopt;
    if (!left) {
        // Without a time limit the ticker still looks in on a judge's attempt now and then, so
        // that an attempt a teacher ended is known within two seconds.
        if (m_attemptRunning && !source().recordsHere() && !m_ticker.isActive())
            m_ticker.start();
        return;
    }
    if (!m_endsAt)
        m_warned = false;
    m_endsAt = m_clock->nowMs() + *left;
    if (!m_ticker.isActive())
        m_ticker.start();
    setWindowTitle(m_title + QStringLiteral(" — осталось ") + minutesAndSeconds(*left));
}

void TAnsForm::tick()
{
    if (m_attemptRunning && !source().recordsHere() && isVisible() && !source().stillRunning()) {
        // Ended at the judge meanwhile: its End comes with the next step, taken now.
        Label10->setColor(clBtnFace());
        if (!source().questionFollows())
            endStep();
        return;
    }
    if (!m_endsAt)
        return;
    const qint64 left = *m_endsAt - m_clock->nowMs();
    if (left <= 0) {
        timeUpStep();
        return;
    }
    setWindowTitle(m_title + QStringLiteral(" — осталось ") + minutesAndSeconds(left));
    if (left <= 60'000 && !m_warned) {
        m_warned = true;
        // Not modal, and not taking the focus: the pupil's next key still answers.
        auto* box = new QMessageBox(QMessageBox::Warning, m_title, QStringLiteral("Осталась одна минута."),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("TimeWarning"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowModality(Qt::NonModal);
        m_warning = box;
        box->show();
        // Beside the window rather than over its answers, when the screen has room for it.
        const QRect frame = frameGeometry();
        const QRect room = screen() ? screen()->availableGeometry() : QRect();
        const QSize size = box->frameGeometry().size();
        const QPoint right(frame.right() + 8, frame.top());
        const QPoint left(frame.left() - 8 - size.width(), frame.top());
        if (room.contains(QRect(right, size)))
            box->move(right);
        else if (room.contains(QRect(left, size)))
            box->move(left);
    }
}

void TAnsForm::stopClock()
{
    m_endsAt.reset();
    m_ticker.stop();
    setWindowTitle(m_title);
    if (m_warning)
        m_warning->close();
}

void TAnsForm::timeUpStep()
{
    stopClock();
    if (!m_attemptRunning)
        return;
    Label10->setColor(clBtnFace());
    if (source().timeMinutes() <= 0) {
        // The judge keeps the time, and has ended the attempt by its clock: its End brings the
        // totals, now or, to a hidden window, at its next "Вопрос". Should the judge's clock be
        // a little behind this one, the question it still gives is shown.
        if (!isVisible())
            return;
        if (source().questionFollows()) {
            questionStep();
            followJudgesClock();
            return;
        }
    } else {
        // The questions not read count as asked and wrong, each with its row in the results.
        for (const exam::QuestionSource::Origin& o : source().unread()) {
            ++AskedCount;
            if (observer())
                observer()->questionRead(AskedCount, o.recordNo,
                                         QByteArrayView(recordBytes(o.record), kRecordSize));
        }
        if (observer())
            observer()->attemptTimedOut();
        m_source->attemptEnded();
    }
    endStep();
    Label2->setText(QStringLiteral("Время вышло."));
}

void TAnsForm::releaseFocus()
{
    // Disabling the focused button leaves no control focused (Qt would pass the focus on); Tab
    // then goes to the first enabled button.
    QWidget* focus = focusWidget();
    if (focus && qobject_cast<TButton*>(focus))
        focus->clearFocus();
}

void TAnsForm::setLabel3Look(const QFont& face, QColor colour)
{
    Label3->setFont(face);
    Label3->setFontColor(colour);
    // The yellow mark is barely lighter than the window's face (1.07:1): it gets a dark outline.
    const bool faint = toolkit::contrastRatio(colour, palette().color(QPalette::Window)) < 3.0;
    Label3->setOutlineColor(faint ? clBlack : QColor());
}

void TAnsForm::questionStep()
{
    ++AskedCount;
    Label11->setText(QStringLiteral("Вопрос №: ") + number(AskedCount));
    Label12->setText(kRight + number(RightCount));
    try {
        source().readQuestion(CurrentQuestion);
    } catch (...) {
        // Counted as asked all the same, as the end step's total will show: the results get
        // its row too, or the attempt's figures would disagree with its rows.
        if (observer())
            observer()->questionUnreadable(AskedCount, m_recordNo + 1);
        throw;
    }
    ++m_recordNo;
    if (observer()) {
        // Results stay per record and per the record's own answer numbers, whatever the order shown.
        const std::optional<exam::QuestionSource::Origin> origin = source().origin();
        const TQuestionRec& kept = origin ? origin->record : CurrentQuestion;
        observer()->questionRead(AskedCount, origin ? origin->recordNo : m_recordNo,
                                 QByteArrayView(recordBytes(kept), kRecordSize));
    }
    setLabel3Look(font(), clBlack);
    TLabel* const lines[] = {Label1, Label2, Label3, Label4};
    for (int i = 0; i < kQuestionLineCount; ++i)
        lines[i]->setText(storedText(CurrentQuestion.questionLine(i)));
    TLabel* const answers[] = {Label5, Label6, Label7, Label8, Label9};
    for (int i = 0; i < kAnswerCount; ++i)
        answers[i]->setText(storedText(CurrentQuestion.answer(i)));
    Label10->setText(QString());
    for (int i = 0; i < kAnswerCount; ++i)
        m_answerButtons[i]->setEnabled(CurrentQuestion.answer(i).length != 0);
}

void TAnsForm::endStep()
{
    Label11->setText(kTotal + number(AskedCount));
    Label12->setText(kRight + number(RightCount));
    Label1->setText(QStringLiteral("Больше вопросов нету..."));
    Label2->setText(QString());
    const std::optional<exam::Totals> judged = source().totals();
    if (judged) {
        AskedCount = static_cast<std::uint16_t>(judged->asked);
        RightCount = static_cast<std::uint16_t>(judged->right);
        Label11->setText(kTotal + number(AskedCount));
        Label12->setText(kRight + number(RightCount));
    }
    if (AskedCount == 0) {
        // A file without questions has no mark to give.
        setLabel3Look(font(), clBlack);
        Label3->setText(QStringLiteral("В файле нет ни одного вопроса."));
    } else {
        Grade = judged ? static_cast<std::uint16_t>(judged->mark) : exam::markFor(RightCount, AskedCount);
        const exam::Rgb c = exam::markColour(Grade);
        // A short line: the layout's regular face at its 20 points (27 pixels), not the narrow
        // face that lets 70-character question lines fit.
        setLabel3Look(toolkit::pixelFont(QStringLiteral("Baltica"), 27), QColor(c.red, c.green, c.blue));
        Label3->setText(QStringLiteral("  Ваша оценка: ") + number(Grade));
    }
    for (TLabel* l : {Label4, Label5, Label6, Label7, Label8, Label9, Label10})
        l->setText(QString());
    releaseFocus();
    Button1->setEnabled(false);
    for (TButton* b : m_answerButtons)
        b->setVisible(false);
    m_attemptRunning = false;
    stopClock();
    if (observer())
        observer()->attemptFinished(AskedCount, RightCount, AskedCount > 0 ? Grade : 0);
    AskedCount = 0;
    RightCount = 0;
}

void TAnsForm::answerStep(int n)
{
    const exam::Verdict verdict = source().judge(CurrentQuestion, n);
    if (source().timeIsUp()) {
        // The judge's time limit came before the answer: it ended the attempt.
        endStep();
        Label2->setText(QStringLiteral("Время вышло."));
        return;
    }
    if (observer())
        observer()->questionAnswered(source().originalAnswer(n), verdict.right);
    if (verdict.right) {
        ++RightCount;
        Label10->setColor(clGreen);
        Label10->setText(QStringLiteral(" Правильно "));
    } else {
        Label10->setColor(clRed);
        Label10->setText(QStringLiteral(" Неправильно, правильный ответ: ") +
                         number(static_cast<unsigned>(verdict.rightAnswer)) + u' ');
    }
    if (const std::optional<exam::Totals> kept = source().counters())
        RightCount = static_cast<std::uint16_t>(kept->right);
    releaseFocus();
    for (TButton* b : m_answerButtons)
        b->setEnabled(false);
    followJudgesClock();
}
