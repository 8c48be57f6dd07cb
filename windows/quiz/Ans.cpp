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

// Draws the quiz and passes the pupil's input on, while m_run decides what happens. Clicks, the
// number keys and the one-second ticker end in calls to m_run, which answers through the show
// functions below; these keep no count of their own. showReady, showQuestion, showVerdict and
// showEnd redraw the same labels and buttons, so each must undo what an earlier screen left
// behind. FormShow and FormClose begin and end a showing in m_run.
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
    // Rounds up: 1 ms left gives 0:01 and 59001 ms gives 1:00. A negative time counts as zero, and
    // minutes run on past 59, so an hour reads 60:00.
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

TAnsForm::TAnsForm(QWidget* parent) : TForm(parent)
{
    // Comes first, because it creates the labels and buttons that the lines below set up.
    setupUi(this);
    setOuterSize(QSize(435, 338));
    setBottomRoom(3); // the last totals line's descenders clear of the frame's bottom edge
    setWindowFont(toolkit::pixelFont(QString::fromLatin1(exam::kShownFont.family), exam::shownPixels(16)));
    setWindowIcon(toolkit::programIcon());
    Label10->setFont(toolkit::pixelFont(QStringLiteral("Baltica"), 20, true));
    Label10->setFontColor(clAqua);
    Label10->setColor(clBtnFace()); // its own colour, not the window's
    // Position i holds the button of answer i + 1. The key handler and showQuestion both count on
    // this order.
    m_answerButtons = {Button2, Button3, Button4, Button5, Button6};

    toolkit::connectHandler(Button1, &QPushButton::clicked, this, &TAnsForm::Button1Click);
    toolkit::connectHandler(Button2, &QPushButton::clicked, this, &TAnsForm::Button2Click);
    toolkit::connectHandler(Button3, &QPushButton::clicked, this, &TAnsForm::Button3Click);
    toolkit::connectHandler(Button4, &QPushButton::clicked, this, &TAnsForm::Button4Click);
    toolkit::connectHandler(Button5, &QPushButton::clicked, this, &TAnsForm::Button5Click);
    toolkit::connectHandler(Button6, &QPushButton::clicked, this, &TAnsForm::Button6Click);

    // Taken while the title is still the layout's own. showTimeLeft builds on this copy, so the
    // countdown replaces itself instead of growing.
    m_title = windowTitle();
    m_ticker.setObjectName(QStringLiteral("TimeLimitTicker"));
    m_ticker.setInterval(1000);
    toolkit::connectHandler(&m_ticker, &QTimer::timeout, this, &TAnsForm::tick);
}

void TAnsForm::FormShow()
{
    m_run.show();
    // After the run has drawn: a disabled button cannot take the focus, and showEnd leaves Button1
    // disabled.
    Button1->setFocus(Qt::OtherFocusReason);
}

void TAnsForm::showCaptions()
{
    Label11->setText(kTotal);
    Label12->setText(kRight);
}

void TAnsForm::showReady()
{
    for (TLabel* l : {Label1, Label2, Label3, Label4})
        l->setText(QString());
    Label5->setText(QStringLiteral("Для начала опроса нажмите кнопку..."));
    for (TLabel* l : {Label6, Label7, Label8, Label9, Label10})
        l->setText(QString());
    // showEnd hides these buttons, so a new showing has to bring them back.
    for (TButton* b : m_answerButtons)
        b->setVisible(true);
    Button1->setEnabled(true);
    // With no question on screen there is nothing to answer; showQuestion enables the ones it
    // needs.
    for (TButton* b : m_answerButtons)
        b->setEnabled(false);
}

void TAnsForm::keyPressEvent(QKeyEvent* event)
{
    // The digit keys have consecutive codes: key 1 gives 1, key 5 gives 5, and key 0 gives 0,
    // which the range test below turns away.
    const int n = event->key() - Qt::Key_1 + 1;
    // The keypad flag is masked out so that digits typed there count too; with Ctrl, Alt or Shift
    // held the key goes on to TForm.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && n >= 1 && n <= kAnswerCount) {
        TButton* button = m_answerButtons[n - 1];
        // click() ignores a disabled button by itself but would still fire a hidden one, hence
        // both tests.
        if (button->isEnabled() && button->isVisible())
            button->click();
        // The digit is used up here even when its button could not be pressed.
        return;
    }
    TForm::keyPressEvent(event);
}

void TAnsForm::FormClose()
{
    m_run.close();
}

void TAnsForm::showOnly(const TQuestionRec& record)
{
    // The vector holds a copy of `record`. The source is set before the reset and the showing, and
    // the last call presses the start button in the pupil's place.
    useSource(std::make_unique<exam::MemorySource>(std::vector<TQuestionRec>{record}));
    m_run.reset();
    FormShow();
    Button1Click();
}

void TAnsForm::Button1Click()
{
    m_run.press();
}

void TAnsForm::answerStep(int n)
{
    m_run.answer(n);
}

void TAnsForm::tick()
{
    m_run.tick();
}

void TAnsForm::clearVerdict()
{
    // Takes away the green or red only; the verdict's words stay until showQuestion or another
    // screen empties them.
    Label10->setColor(clBtnFace());
}

void TAnsForm::showNumber(int asked, int right)
{
    Label11->setText(QStringLiteral("Вопрос №: ") + number(static_cast<unsigned>(asked)));
    Label12->setText(kRight + number(static_cast<unsigned>(right)));
}

void TAnsForm::showQuestion(const TQuestionRec& shown)
{
    // showEnd may have left Label3 in the large face and the mark's colour, which would not suit a
    // question line.
    setLabel3Look(font(), clBlack);
    TLabel* const lines[] = {Label1, Label2, Label3, Label4};
    for (int i = 0; i < kQuestionLineCount; ++i)
        lines[i]->setText(storedText(shown.questionLine(i)));
    TLabel* const answers[] = {Label5, Label6, Label7, Label8, Label9};
    for (int i = 0; i < kAnswerCount; ++i)
        answers[i]->setText(storedText(shown.answer(i)));
    Label10->setText(QString());
    // An empty answer cannot be chosen: with texts in answers 1 to 3 only, Button5 and Button6
    // stay disabled, and keys 4 and 5 do nothing.
    for (int i = 0; i < kAnswerCount; ++i)
        m_answerButtons[i]->setEnabled(shown.answer(i).length != 0);
}

void TAnsForm::showVerdict(bool right, int rightAnswer)
{
    if (right) {
        Label10->setColor(clGreen);
        Label10->setText(QStringLiteral(" Правильно "));
    } else {
        Label10->setColor(clRed);
        Label10->setText(QStringLiteral(" Неправильно, правильный ответ: ") +
                         number(static_cast<unsigned>(rightAnswer)) + u' ');
    }
    // Must precede the disabling, while the button just pressed still has the focus to give up.
    releaseFocus();
    for (TButton* b : m_answerButtons)
        b->setEnabled(false);
}

void TAnsForm::showEnd(int asked, int right, std::optional<int> mark)
{
    Label11->setText(kTotal + number(static_cast<unsigned>(asked)));
    Label12->setText(kRight + number(static_cast<unsigned>(right)));
    Label1->setText(QStringLiteral("Больше вопросов нету..."));
    Label2->setText(QString());
    if (!mark) {
        // A file without questions has no mark to give.
        setLabel3Look(font(), clBlack);
        Label3->setText(QStringLiteral("В файле нет ни одного вопроса."));
    } else {
        const exam::Rgb c = exam::markColour(static_cast<std::uint16_t>(*mark));
        // A short line: the layout's regular face at its 20 points (27 pixels), not the narrow
        // face that lets 70-character question lines fit.
        setLabel3Look(toolkit::pixelFont(QStringLiteral("Baltica"), 27), QColor(c.red, c.green, c.blue));
        Label3->setText(QStringLiteral("  Ваша оценка: ") + number(static_cast<unsigned>(*mark)));
    }
    for (TLabel* l : {Label4, Label5, Label6, Label7, Label8, Label9, Label10})
        l->setText(QString());
    releaseFocus();
    Button1->setEnabled(false);
    for (TButton* b : m_answerButtons)
        b->setVisible(false);
}

void TAnsForm::showTimeUp()
{
    // showEnd empties Label2, so these words last only if they are written after it.
    Label2->setText(QStringLiteral("Время вышло."));
}

void TAnsForm::showTimeLeft(std::optional<qint64> ms)
{
    if (ms) {
        setWindowTitle(m_title + QStringLiteral(" — осталось ") + minutesAndSeconds(*ms));
        return;
    }
    setWindowTitle(m_title);
    // m_warning is null again once the pupil has closed the box, because the box deletes itself on
    // closing.
    if (m_warning)
        m_warning->close();
}

void TAnsForm::tickEverySecond(bool on)
{
    // Starting a QTimer that already runs would begin its second afresh, so repeated calls with
    // true leave it alone.
    if (!on)
        m_ticker.stop();
    else if (!m_ticker.isActive())
        m_ticker.start();
}

void TAnsForm::warnOneMinuteLeft()
{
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
    // Read after show(), when the window system's frame can be part of the size.
    const QSize size = box->frameGeometry().size();
    const QPoint right(frame.right() + 8, frame.top());
    const QPoint left(frame.left() - 8 - size.width(), frame.top());
    // The right side is tried first, then the left, with a gap of 8 pixels. With the frame's right
    // edge at 1000, a box 300 wide needs the screen to reach 1307. If neither side fits, or there
    // is no screen, the box stays where it appeared.
    if (room.contains(QRect(right, size)))
        box->move(right);
    else if (room.contains(QRect(left, size)))
        box->move(left);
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
    // Set on every call, so the outline of a pale mark does not stay on the next text.
    Label3->setOutlineColor(faint ? clBlack : QColor());
}
