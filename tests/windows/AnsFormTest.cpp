// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/ShownText.h"
#include "support/Deferred.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Ui.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Drives the quiz window through its own controls and checks what a pupil would see: texts,
// colours, enabled buttons, focus and error boxes. A test writes tovi.rec into the fresh working
// folder, shows AnsForm, then presses Button1 to take each next record and Button2 to Button6 to
// answer it; the press that finds no more records gives the totals and the mark. The file has to
// be in place before showForm(), which opens it. Each test gets newly created windows, but within
// one test the form keeps its counters and label texts between showings, and several tests depend
// on that. Where an error box is expected, a BoxCatcher is made first, since the box would
// otherwise hold up the call that raised it.
const QStringList kFive = {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                           QStringLiteral("четыре"), QStringLiteral("пять")};

// The helpers reach controls by object name. Label1 and Label3 hold the first and third lines of
// the question, Label5 and Label9 the first and fifth answers, Label10 the verdict, Label11 the
// question number or total, Label12 the right answers.
class QuizWindow : public ProgramTest
{
protected:
    QWidget* w() const { return AnsForm; }
    void press(const char* name) { click(AnsForm, name); }
    // Takes the answer's number from 1 to 5, as the record's RightAnswer counts them. Button1 is
    // the one that asks the next question, so the answers are shifted by one: answer(2) presses
    // Button3.
    void answer(int n)
    {
        const QByteArray name = "Button" + QByteArray::number(n + 1);
        press(name.constData());
    }
    bool enabled(const char* name) { return control(AnsForm, name)->isEnabled(); }
    bool visible(const char* name) { return control(AnsForm, name)->isVisible(); }
    // The colour the label was given, not what is painted; colourAt() is used beside it where the
    // pixels matter too.
    QColor verdictColour() { return control<TLabel>(AnsForm, "Label10")->color(); }
    // Label3 serves twice: as the third line of a question, and at the end as the line with the
    // mark.
    QColor markColour() { return control<TLabel>(AnsForm, "Label3")->fontColor(); }
    // Enabled states in answer order, so element 0 is answer 1 (Button2). A hidden button is not
    // told apart here; visible() checks that.
    std::vector<bool> answerButtons()
    {
        std::vector<bool> v;
        for (const char* n : {"Button2", "Button3", "Button4", "Button5", "Button6"})
            v.push_back(enabled(n));
        return v;
    }
};

} // namespace

TEST_F(QuizWindow, WholeQuizWithTheMarkInItsColour)
{
    // Four questions, three answered right: 15 / 4 = 3.75, mark 4 in yellow.
    writeQuestions(bytesOf(question({QStringLiteral("Столица России?"), QString(),
                                     QStringLiteral("третья строка"), QStringLiteral("4")},
                                    kFive, 2)) +
                   numberedQuestions(3, 5));
    AnsForm->showForm();
    EXPECT_EQ(AnsForm->windowTitle(), QStringLiteral("Answers"));
    EXPECT_EQ(AnsForm->frameGeometry().size(), QSize(435, 338));
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: "));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: "));
    EXPECT_EQ(textOf(w(), "Label5"), QStringLiteral("Для начала опроса нажмите кнопку..."));
    EXPECT_EQ(textOf(w(), "Label1"), QString());
    // Nothing can be answered before the first question is asked, so the pupil has only Button1,
    // which also has the focus.
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, false));
    EXPECT_TRUE(enabled("Button1"));
    EXPECT_EQ(AnsForm->focusWidget(), control(w(), "Button1"));

    press("Button1");
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Вопрос №: 1"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 0"));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Столица России?"));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("третья строка"));
    EXPECT_EQ(textOf(w(), "Label9"), QStringLiteral("пять"));
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, true));
    answer(2);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    EXPECT_EQ(verdictColour(), clGreen);
    EXPECT_EQ(colourAt(control(w(), "Label10"), QPoint(1, 1)), clGreen);
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, false));
    // The count shown is brought up to date by the next press of Button1, not by the answer
    // itself.
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 0")) << "until the next question";

    for (int k = 2; k <= 4; ++k) {
        press("Button1");
        EXPECT_EQ(verdictColour(), clBtnFace());
        EXPECT_EQ(textOf(w(), "Label10"), QString());
        // The right answer of these three records is 5, so only the third question is answered
        // wrongly. With the first one that makes 3 right of 4.
        answer(k == 3 ? 1 : 5);
    }
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    // The fifth press finds no record left and runs the end step: totals, mark, answers hidden.
    press("Button1");
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 4"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 3"));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Больше вопросов нету..."));
    EXPECT_EQ(textOf(w(), "Label2"), QString());
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 4"));
    EXPECT_EQ(markColour(), clYellow);
    const QFont markFace = control(w(), "Label3")->font();
    // 20 points at 96 dots an inch are 26.7 pixels, rounded to 27.
    EXPECT_EQ(markFace.pixelSize(), 27) << "20 points";
    EXPECT_EQ(markFace.family(), toolkit::pixelFont(QStringLiteral("Baltica"), 27).family())
        << "the regular face: the mark line is short";
    const QImage mark = control(w(), "Label3")->grab().toImage();
    const QColor face = AnsForm->palette().color(QPalette::Window);
    int yellow = 0, outlined = 0, bare = 0;
    // The outermost rows and columns are left out, so that the four neighbours read below lie
    // inside the image.
    for (int y = 1; y + 1 < mark.height(); ++y)
        for (int x = 1; x + 1 < mark.width(); ++x) {
            // Only pure yellow counts; pixels blended at a glyph's edge have another colour and
            // are passed over.
            if (mark.pixelColor(x, y) != clYellow)
                continue;
            ++yellow;
            // Wherever yellow meets the window's face, dark ink stands between them.
            bool edge = false, dark = false;
            for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                const QColor c = mark.pixelColor(x + d.x(), y + d.y());
                edge |= c == face;
                dark |= c.lightness() < 80;
            }
            // A yellow pixel inside a thick stroke has neither face nor dark ink beside it and
            // adds to neither count. That is why bare must be exactly 0, while outlined only needs
            // to be large enough to prove that the outline exists.
            outlined += !edge && dark;
            bare += edge;
        }
    EXPECT_GT(yellow, 20) << "the mark is written in yellow";
    EXPECT_GT(outlined, 20) << "with a dark outline around its glyphs";
    EXPECT_EQ(bare, 0) << "yellow pixels touching the window's face";
    for (const char* n : {"Label4", "Label5", "Label9", "Label10"})
        EXPECT_EQ(textOf(w(), n), QString()) << n;
    EXPECT_FALSE(enabled("Button1"));
    for (const char* n : {"Button2", "Button3", "Button4", "Button5", "Button6"})
        EXPECT_FALSE(visible(n)) << n;
    // The labels keep the totals, but the counters are already back at 0, so the next showing
    // begins a new quiz instead of continuing this one.
    EXPECT_EQ(AnsForm->AskedCount, 0);
    EXPECT_EQ(AnsForm->RightCount, 0);
}

TEST_F(QuizWindow, MarkAndColourByRightAnswers)
{
    // The mark follows 5 * right / asked, and an exact half goes down: 1 of 2 is 2.5 and gives 2,
    // 7 of 10 is 3.5 and gives 3, 9 of 10 is 4.5 and gives 4. 11 of 12 is 4.58 and gives 5.
    // Nothing is marked below 2, even 0 of 3.
    const struct
    {
        int asked, right;
        const char* mark;
        QColor colour;
    } cases[] = {
        {2, 1, "2", clRed},  {10, 7, "3", clBlue}, {10, 9, "4", clYellow}, {12, 11, "5", clGreen},
        {10, 3, "2", clRed}, {3, 0, "2", clRed},   {4, 4, "5", clGreen},   {4, 3, "4", clYellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " of " << c.asked);
        writeQuestions(numberedQuestions(c.asked, 1));
        AnsForm->showForm();
        for (int k = 0; k < c.asked; ++k) {
            press("Button1");
            // Answer 1 is right in every record, so the first c.right questions are answered
            // rightly and the rest wrongly.
            answer(k < c.right ? 1 : 2);
        }
        press("Button1");
        EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: ") + QString::fromLatin1(c.mark));
        EXPECT_EQ(markColour(), c.colour);
        AnsForm->close();
        // All cases share one form. The next one needs it closed, so that showing it opens the
        // file just written.
        ASSERT_FALSE(AnsForm->isVisible());
    }
}

TEST_F(QuizWindow, WrongAnswerNamesTheRightOneOnRed)
{
    // The second record names 0 as its right answer, which no button stands for: any answer is
    // wrong, and the verdict still prints the number as stored.
    writeQuestions(bytesOf(question({QStringLiteral("2 + 2?")}, kFive, 4)) +
                   bytesOf(question({QStringLiteral("нет правильного")}, kFive, 0)));
    AnsForm->showForm();
    press("Button1");
    answer(1);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: 4 "));
    EXPECT_EQ(verdictColour(), clRed);
    EXPECT_EQ(colourAt(control(w(), "Label10"), QPoint(1, 1)), clRed);
    press("Button1");
    answer(5);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: 0 "));
}

TEST_F(QuizWindow, EachAnswerButtonFollowsItsOwnAnswer)
{
    // The first record's right answer is 2, whose text is empty. Its button stays disabled all the
    // same, so the question cannot be answered rightly.
    writeQuestions(
        bytesOf(question({QStringLiteral("q")}, {QStringLiteral("1"), QString(), QStringLiteral("3")}, 2)) +
        bytesOf(question({QStringLiteral("пусто")}, {}, 1)));
    AnsForm->showForm();
    press("Button1");
    EXPECT_EQ(answerButtons(), (std::vector<bool>{true, false, true, false, false}));
    press("Button1");
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, false)) << "all answers empty: nothing to press";
    press("Button1");
    // Questions passed over without an answer still count as asked: 0 of 2, hence the lowest mark.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 2"));
}

TEST_F(QuizWindow, KeyboardAnswerLeavesNoFocusUntilTab)
{
    writeQuestions(numberedQuestions(2, 2));
    AnsForm->showForm();
    // A control has the keyboard focus only in an active window, so the checks below would fail
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(AnsForm));
    auto* question = control(w(), "Button1");
    EXPECT_TRUE(question->hasFocus());
    QTest::keyClick(question, Qt::Key_Space);
    auto* second = control(w(), "Button3");
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    EXPECT_EQ(QApplication::focusWidget(), nullptr)
        << "disabling the focused button leaves no control focused";
    QTest::keyClick(AnsForm, Qt::Key_Tab);
    EXPECT_TRUE(question->hasFocus()) << "Tab goes to the first enabled button";
    // The first Return asks the second question, the next one passes it unanswered and reaches the
    // end, where Button1 is disabled while it holds the focus.
    QTest::keyClick(question, Qt::Key_Return);
    QTest::keyClick(question, Qt::Key_Return);
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(QuizWindow, KeysOneToFiveActAsClicksOnTheirButtons)
{
    // The second question has no third answer.
    writeQuestions(bytesOf(question({QStringLiteral("первый")}, kFive, 2)) +
                   bytesOf(question({QStringLiteral("второй")},
                                    {kFive[0], kFive[1], QString(), kFive[3], kFive[4]}, 4)));
    AnsForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(AnsForm));
    auto* next = control(w(), "Button1");
    QTest::keyClick(next, Qt::Key_1);
    EXPECT_EQ(textOf(w(), "Label10"), QString()) << "no answer button is enabled yet";
    QTest::keyClick(next, Qt::Key_Space);
    QTest::keyClick(next, Qt::Key_2); // the focus still on "Вопрос"
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, false));
    // Answer 1 is wrong here, so if the key were still accepted the verdict would turn from right
    // to wrong.
    QTest::keyClick(AnsForm, Qt::Key_1); // no control has the focus now
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно ")) << "answered already";

    press("Button1");
    QTest::keyClick(AnsForm, Qt::Key_3);
    EXPECT_EQ(textOf(w(), "Label10"), QString()) << "the third button is disabled";
    EXPECT_EQ(answerButtons(), (std::vector<bool>{true, true, false, true, true}));
    QTest::keyClick(AnsForm, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: 4 "));
    EXPECT_EQ(verdictColour(), clRed);

    press("Button1"); // the end step hides the answer buttons
    // 4 is the right answer of the last question, so a key that still worked would show in the
    // verdict.
    for (Qt::Key k : {Qt::Key_1, Qt::Key_4})
        QTest::keyClick(AnsForm, k);
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 1"));
    EXPECT_EQ(textOf(w(), "Label10"), QString());
}

TEST_F(QuizWindow, MissingFileShowsTheErrorAndTheLayoutTexts)
{
    // No questions file is written in this test, so showing the window raises the box, which the
    // catcher reads and dismisses.
    BoxCatcher catcher;
    AnsForm->showForm();
    ASSERT_EQ(catcher.count(), 1);
    EXPECT_EQ(catcher.lastText(), QStringLiteral("File not found."));
    EXPECT_EQ(catcher.boxes()[0].informative,
              QStringLiteral("Файл вопросов tovi.rec не найден в папке %1. Позовите учителя.")
                  .arg(QFileInfo(QStringLiteral("tovi.rec")).absolutePath()))
        << "and what to do, in the pupil's language";
    EXPECT_TRUE(catcher.boxes()[0].informativeOnOneLine);
    EXPECT_TRUE(AnsForm->isVisible()) << "shown all the same";
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: "));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: "));
    // The failed open ends the preparation of the window before its texts are set, so labels and
    // buttons stay as the layout made them.
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Label1"));
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral("Label10"));
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, true));

    press("Button1");
    EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 103."));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Label1")) << "nothing else changed";

    answer(3); // still enabled, judged against the all-zero record
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: 0 "));

    AnsForm->close();
    EXPECT_TRUE(AnsForm->isVisible()) << "a failing close keeps the window open";
    EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 103."));
    AnsForm->close();
    // One box each from the showing, the press of Button1 and the two closes; the answer raised
    // none.
    EXPECT_EQ(catcher.count(), 4) << "each attempt shows the error again";
    click(MainForm, "BitBtn1");
    EXPECT_EQ(catcher.count(), 4) << "visible: only brought to the front, the open is not tried again";
}

TEST_F(QuizWindow, AfterTheBoxOfAFailedShowingTheQuizWindowHasTheKeyboard)
{
    MainForm->showForm();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == MainForm; }));
    BoxCatcher catcher;
    // With no questions file in the folder, opening the quiz from the main window raises the error
    // box first.
    QTest::keyClick(control(MainForm, "BitBtn1"), Qt::Key_Space);
    ASSERT_EQ(catcher.count(), 1);
    // The box gives the keyboard back to the main window, and tries again once the desktop has
    // handled the box's going: the quiz window, shown since, must keep it after that too.
    ASSERT_TRUE(waitForPutOffCalls());
    EXPECT_EQ(QApplication::activeWindow(), AnsForm) << "shown all the same, in front and active";
}

TEST_F(QuizWindow, FileEndingInPartOfARecord)
{
    // One whole record, then 100 bytes that are too few for another: the end of the file is not
    // yet reached, but the read fails.
    writeQuestions(numberedQuestions(1, 3) + QByteArray(100, 'x'));
    BoxCatcher catcher;
    AnsForm->showForm();
    press("Button1");
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Вопрос 1"));
    press("Button1");
    EXPECT_EQ(catcher.lastText(), QStringLiteral("Read beyond end of file."));
    // The question is counted before the read, so the number moves on to 2 although no new record
    // came.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Вопрос №: 2"));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Вопрос 1")) << "the previous question stays";
    EXPECT_EQ(answerButtons(), std::vector<bool>(5, true));
    answer(3);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно ")) << "judged against its own right answer";
    press("Button1");
    // The broken record counts as asked and its answer as right: 1 of 2 is 2.5, which gives mark
    // 2.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 1"));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 2"));
}

TEST_F(QuizWindow, FailedEndTestChangesOnlyTheVerdictColour)
{
    writeQuestions(numberedQuestions(1, 1));
    AnsForm->showForm();
    press("Button1");
    // Leaves the verdict strip green, so that the colour change checked below can be seen.
    answer(1);
    AnsForm->close();
    // A pipe in place of the file: it opens, but has no position to tell.
    QFile::remove(folder.file(QStringLiteral("tovi.rec")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("tovi.rec"))).constData(), 0644), 0);
    BoxCatcher catcher;
    AnsForm->showForm();
    ASSERT_EQ(catcher.count(), 0);
    press("Button1");
    // The press clears the strip's colour first and then fails while testing for the end, so the
    // other labels keep what the showing gave them.
    EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 25."));
    EXPECT_EQ(verdictColour(), clBtnFace());
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: "));
    EXPECT_EQ(textOf(w(), "Label5"), QStringLiteral("Для начала опроса нажмите кнопку..."));
}

TEST_F(QuizWindow, CountersGoOnAcrossAClosedAndReshownWindow)
{
    writeQuestions(numberedQuestions(5, 1));
    AnsForm->showForm();
    for (int k = 0; k < 3; ++k) {
        press("Button1");
        // Two right and one wrong; closing now leaves the quiz unfinished at 3 asked and 2 right.
        answer(k < 2 ? 1 : 2);
    }
    AnsForm->close();
    ASSERT_FALSE(AnsForm->isVisible());
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: 1 "));
    AnsForm->showForm();
    EXPECT_EQ(textOf(w(), "Label10"), QString());
    EXPECT_EQ(verdictColour(), clRed) << "the empty strip keeps its colour until the next question";
    auto* verdict = control<TLabel>(w(), "Label10");
    // The empty verdict still takes the width of one space, which is why its leftover colour
    // matters.
    EXPECT_EQ(verdict->width(), verdict->fontMetrics().size(Qt::TextSingleLine, QStringLiteral(" ")).width());
    press("Button1");
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Вопрос №: 4"));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Вопрос 1")) << "the file is read from the start";
    answer(1);
    for (int k = 0; k < 4; ++k) {
        press("Button1");
        answer(1);
    }
    press("Button1");
    // 3 asked before the close and all 5 after it make 8, with 2 + 5 = 7 right: 35 / 8 = 4.375,
    // mark 4.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 8"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 7"));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 4"));

    // A finished quiz starts again from 0.
    AnsForm->close();
    AnsForm->showForm();
    press("Button1");
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Вопрос №: 1"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 0"));
    // The mark was written in this label in the larger font, so a new quiz has to put the question
    // font back.
    EXPECT_EQ(control(w(), "Label3")->font().pixelSize(), exam::shownPixels(16)) << "12 points";
}

TEST_F(QuizWindow, EmptyFileEndsWithoutAMark)
{
    // Creates a file of no bytes, which opens without an error, unlike an absent one. With 0
    // questions asked there is nothing to divide by, so a message takes the place of the mark.
    writeQuestions({});
    BoxCatcher catcher;
    AnsForm->showForm();
    press("Button1");
    EXPECT_EQ(catcher.count(), 0) << "no division, no error box";
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 0"));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Больше вопросов нету..."));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("В файле нет ни одного вопроса."));
    EXPECT_FALSE(enabled("Button1"));
    EXPECT_FALSE(visible("Button2"));
}

TEST_F(QuizWindow, AmpersandMarksTheNextCharacter)
{
    // A single & is dropped and marks the character after it, here a space, so two spaces remain
    // between the names; && stands for one & that is shown.
    writeQuestions(bytesOf(question({QStringLiteral("Tom & Jerry")}, {QStringLiteral("R&&D")}, 1)));
    AnsForm->showForm();
    press("Button1");
    auto* l1 = control<TLabel>(w(), "Label1");
    // The label's width must be that of the text as drawn, without the dropped &.
    EXPECT_EQ(l1->width(), l1->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Tom  Jerry")).width());
    EXPECT_EQ(l1->accessibleName(), QStringLiteral("Tom  Jerry"));
    EXPECT_EQ(control(w(), "Label5")->accessibleName(), QStringLiteral("R&D"));
}
