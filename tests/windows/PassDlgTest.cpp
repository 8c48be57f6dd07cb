// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passwords/PasswordCheck.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/Ui.h"

#include <QDir>

namespace {

// The wrong passwords further down are near misses of this one: a space before it, a space after
// it, or its last digit dropped.
const QString kPassword = QStringLiteral("4821");

// The settings are a member, so the temporary ones are in place before SetUp() runs and the
// password is stored in them. Tests then go in through the main window's button with open() and
// answer with typeAndEnter().
class PasswordDialog : public ProgramTest
{
protected:
    TempSettings settings;

    void SetUp() override
    {
        ProgramTest::SetUp();
        passwords::storePassword(settings.file(), kPassword);
    }
    TEdit* field() { return control<TEdit>(PassDlg, "Password"); }
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on, so later
    // failures may merely follow from this one.
    void open()
    {
        click(MainForm, "BitBtn2");
        ASSERT_TRUE(PassDlg->isVisible());
    }
    // Return is sent to the field and not to a button, so the dialog itself has to take it as OK.
    // Empty text types nothing and sends Return alone.
    void typeAndEnter(const QString& text)
    {
        field()->setFocus();
        typeText(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }
};

} // namespace

TEST_F(PasswordDialog, LayoutAsTheDialogSays)
{
    EXPECT_EQ(PassDlg->objectName(), QStringLiteral("PassDlg"));
    EXPECT_EQ(PassDlg->windowTitle(), QStringLiteral("PassWord"));
    EXPECT_EQ(PassDlg->size(), QSize(252, 99));
    EXPECT_EQ(PassDlg->minimumSize(), PassDlg->maximumSize());
    EXPECT_TRUE(PassDlg->windowIcon().isNull() || PassDlg->windowIcon().cacheKey() == QIcon().cacheKey());
    EXPECT_FALSE(PassDlg->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(textOf(PassDlg, "Label1"), QStringLiteral("Введите пароль:"));
    EXPECT_EQ(textOf(PassDlg, "OKBtn"), QStringLiteral("OK"));
    EXPECT_EQ(textOf(PassDlg, "CancelBtn"), QStringLiteral("Отменить"));
    EXPECT_EQ(field()->geometry(), QRect(9, 29, 234, 24));
    EXPECT_EQ(PassDlg->font().pixelSize(), 13);
    auto* ok = control<TBitBtn>(PassDlg, "OKBtn");
    EXPECT_EQ(ok->glyph(true).size(), QSize(18, 18));
    EXPECT_EQ(ok->glyph(false).size(), QSize(18, 18));
    EXPECT_EQ(ok->glyphRect().left(), 2);
    EXPECT_EQ(control<TBitBtn>(PassDlg, "CancelBtn")->glyph(true).size(), QSize(18, 18));
    // The check mark is green, the cross red.
    const QImage check = ok->glyph(true).toImage();
    const QImage cross = control<TBitBtn>(PassDlg, "CancelBtn")->glyph(true).toImage();
    // One clear pixel in each glyph is enough. Transparent pixels are skipped, since their stored
    // colour is not seen, and a grey such as 120, 120, 120 fails because both conditions need the
    // opposite channel under 50.
    bool green = false, red = false;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            green |=
                qAlpha(check.pixel(x, y)) && qGreen(check.pixel(x, y)) > 100 && qRed(check.pixel(x, y)) < 50;
            red |=
                qAlpha(cross.pixel(x, y)) && qRed(cross.pixel(x, y)) > 100 && qGreen(cross.pixel(x, y)) < 50;
        }
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
}

TEST_F(PasswordDialog, RightPasswordAndEnterOpenAnEmptiedEditor)
{
    // Three records are there beforehand so that the empty file checked below proves the editor's
    // opening cleared it.
    writeQuestions(numberedQuestions(3));
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(PassDlg));
    EXPECT_TRUE(field()->hasFocus());
    typeAndEnter(kPassword);
    EXPECT_TRUE(DataForm->isVisible());
    EXPECT_EQ(questionsFile(), QByteArray());
    EXPECT_FALSE(PassDlg->isVisible());
    EXPECT_EQ(field()->text(), QString());
}

// The entries rule out trimming spaces, matching by prefix and accepting an empty field. Opening
// the editor empties the questions file, so the one record left at the end confirms that it never
// opened.
TEST_F(PasswordDialog, WrongPasswordsCloseWithNoMessage)
{
    writeQuestions(numberedQuestions(1));
    BoxCatcher catcher;
    for (const QString& wrong :
         {QStringLiteral(" 4821"), QStringLiteral("4821 "), QStringLiteral("482"), QString()}) {
        SCOPED_TRACE(wrong.toStdString());
        open();
        typeAndEnter(wrong);
        EXPECT_FALSE(PassDlg->isVisible());
        EXPECT_FALSE(DataForm->isVisible());
        EXPECT_EQ(field()->text(), QString());
    }
    EXPECT_EQ(catcher.count(), 0);
    EXPECT_EQ(questionsFile().size(), kRecordSize);
}

TEST_F(PasswordDialog, EscEmptiesTheFieldTheCloseBoxKeepsIt)
{
    open();
    typeText(field(), QStringLiteral("48"));
    // Focus is moved off the field first, so Escape has to work from a button too.
    control(PassDlg, "OKBtn")->setFocus();
    QTest::keyClick(control(PassDlg, "OKBtn"), Qt::Key_Escape);
    EXPECT_FALSE(PassDlg->isVisible());
    EXPECT_EQ(field()->text(), QString());

    open();
    field()->setFocus();
    typeText(field(), QStringLiteral("48x"));
    PassDlg->close();
    EXPECT_FALSE(PassDlg->isVisible());
    open();
    EXPECT_EQ(field()->text(), QStringLiteral("48x"));
    // The mask draws one sign for each character, three here, while text() still returns what was
    // typed.
    EXPECT_EQ(field()->displayText(), QStringLiteral("###"));
    // If the dialog has not become active, hasFocus() is false even for the right control;
    // focusWidget() then tells which one would get the keys.
    EXPECT_TRUE(field()->hasFocus() || PassDlg->focusWidget() == field());
}

TEST_F(PasswordDialog, EnterOnAFocusedCancelButtonCancels)
{
    open();
    // The password is the right one, so only the cancelling can explain why the editor stays
    // closed. The second half repeats the steps with the OK button to show that the same entry
    // does open it.
    typeText(field(), kPassword);
    control(PassDlg, "CancelBtn")->setFocus();
    QTest::keyClick(control(PassDlg, "CancelBtn"), Qt::Key_Return);
    EXPECT_FALSE(DataForm->isVisible());
    EXPECT_EQ(field()->text(), QString());
    open();
    typeText(field(), kPassword);
    control(PassDlg, "OKBtn")->setFocus();
    QTest::keyClick(control(PassDlg, "OKBtn"), Qt::Key_Return);
    EXPECT_TRUE(DataForm->isVisible());
}

TEST_F(PasswordDialog, RightPasswordWithTheEditorOpenOnlyBringsItToTheFront)
{
    open();
    typeAndEnter(kPassword);
    ASSERT_TRUE(DataForm->isVisible());
    // One record is saved and a second text is left unsaved in Edit2. Running the editor's show
    // steps again would empty the file, so the record and the unsaved text together show that the
    // open editor was left as it was.
    control<TEdit>(DataForm, "Edit1")->setText(QStringLiteral("не потерять"));
    click(DataForm, "Button1");
    control<TEdit>(DataForm, "Edit2")->setText(QStringLiteral("набранное"));
    open();
    typeAndEnter(kPassword);
    EXPECT_EQ(control<TEdit>(DataForm, "Edit2")->text(), QStringLiteral("набранное"));
    EXPECT_EQ(questionsFile().size(), kRecordSize) << "not emptied again";
    EXPECT_FALSE(PassDlg->isVisible());
}

TEST_F(PasswordDialog, FailingEditorShowStillClosesTheDialog)
{
    // A folder under the file's name makes opening it as a file fail for any user, whereas removed
    // write permission would not stop root.
    QDir().mkdir(folder.file(QStringLiteral("tovi.rec")));
    BoxCatcher catcher;
    open();
    typeAndEnter(kPassword);
    ASSERT_EQ(catcher.count(), 1);
    EXPECT_EQ(catcher.lastText(), QStringLiteral("File access denied."));
    EXPECT_TRUE(DataForm->isVisible());
    EXPECT_FALSE(PassDlg->isVisible());
    EXPECT_EQ(field()->text(), QString());
}

TEST_F(PasswordDialog, NoPasswordSetOpensNothing)
{
    // These newer settings take the place of the fixture's for the rest of the test and hold no
    // password. An empty entry must not count as equal to a missing password, and the password
    // stored in the earlier settings must no longer open anything.
    TempSettings none;
    open();
    typeAndEnter(QString());
    EXPECT_FALSE(DataForm->isVisible());
    open();
    typeAndEnter(kPassword);
    EXPECT_FALSE(DataForm->isVisible());
}

TEST_F(PasswordDialog, WholeProgramFromTheMainWindow)
{
    MainForm->showForm();
    open();
    typeAndEnter(kPassword);
    ASSERT_TRUE(DataForm->isVisible());
    // The order matches each list below: the question, its three answers, then the number of the
    // right answer.
    const char* fields[] = {"Edit1", "Edit5", "Edit6", "Edit7", "Edit10"};
    const QStringList questions[] = {
        {QStringLiteral("Сколько ног у паука?"), QStringLiteral("6"), QStringLiteral("8"),
         QStringLiteral("10"), QStringLiteral("2")},
        {QStringLiteral("Самая длинная река России?"), QStringLiteral("Волга"), QStringLiteral("Лена"),
         QStringLiteral("Обь"), QStringLiteral("2")},
        {QStringLiteral("Корень из 81?"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
         QStringLiteral("3")},
    };
    for (const QStringList& q : questions) {
        for (int i = 0; i < 5; ++i) {
            control<TEdit>(DataForm, fields[i])->setFocus();
            typeText(control(DataForm, fields[i]), q[i]);
        }
        click(DataForm, "Button1");
    }
    EXPECT_EQ(textOf(DataForm, "Label1"), QStringLiteral("3"));
    // The editor is closed before the quiz reads the file, and the three records are counted after
    // that, so closing must neither lose nor add one.
    DataForm->close();
    ASSERT_FALSE(DataForm->isVisible());
    EXPECT_EQ(questionsFile().size(), 3 * kRecordSize);

    click(MainForm, "BitBtn1");
    // The right answers are 2, 2 and 3, so these picks get the first two right and the last one
    // wrong.
    for (int n : {2, 2, 1}) {
        click(AnsForm, "Button1");
        // Button1 asks the next question, so answer n sits on button n + 1: answer 2 is Button3.
        // The temporary byte array lives until click() returns, which keeps the pointer valid.
        click(AnsForm, QByteArray("Button" + QByteArray::number(n + 1)).constData());
    }
    // With no question left, this fourth press brings up the totals and the mark.
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 3"));
    EXPECT_EQ(textOf(AnsForm, "Label12"), QStringLiteral("Правильных ответов: 2"));
    EXPECT_EQ(textOf(AnsForm, "Label3"), QStringLiteral("  Ваша оценка: 3")) << "10 / 3 = 3.33";
    EXPECT_EQ(control<TLabel>(AnsForm, "Label3")->fontColor(), clBlue);
}
