// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileSizeLimit.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Ui.h"

#include <QDir>
#include <csignal>
#include <sys/resource.h>

namespace {

// In Tab order and by index: 0 to 3 the question's lines, 4 to 8 the answers, 9 the right answer's
// number. The tests rely on both, so the order cannot change freely.
const char* const kFields[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                               "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"};

class Editor : public ProgramTest
{
protected:
    QWidget* w() const { return DataForm; }
    TEdit* edit(const char* name) { return control<TEdit>(DataForm, name); }
    void type(const char* name, const QString& text)
    {
        edit(name)->setFocus();
        typeText(edit(name), text);
    }
    // Button1 is the "Ввод" button, which stores the ten fields as one record at the end of the
    // file.
    void enter() { click(DataForm, "Button1"); }
    QStringList fieldTexts()
    {
        QStringList t;
        for (const char* n : kFields)
            t << edit(n)->text();
        return t;
    }
    // Counts from 0, so record(2) is the third record; past the end of the file mid() gives what
    // is there, possibly nothing.
    QByteArray record(int i) { return questionsFile().mid(i * kRecordSize, kRecordSize); }
};

} // namespace

TEST_F(Editor, LayoutFocusAndKeys)
{
    writeQuestions(numberedQuestions(2));
    EXPECT_EQ(DataForm->objectName(), QStringLiteral("DataForm"));
    EXPECT_EQ(DataForm->windowTitle(), QStringLiteral("Questions file maker"));
    EXPECT_EQ(DataForm->size(), QSize(455, 404));
    EXPECT_EQ(DataForm->minimumSize(), DataForm->maximumSize());
    EXPECT_FALSE(DataForm->windowIcon().isNull());
    EXPECT_EQ(edit("Edit10")->geometry(), QRect(17, 372, 85, 27));
    EXPECT_EQ(control(w(), "Button1")->geometry(), QRect(296, 363, 102, 35));
    EXPECT_EQ(textOf(w(), "Label4"), QStringLiteral("№ правильного ответа"));
    EXPECT_EQ(textOf(w(), "Button1"), QStringLiteral("Ввод"));

    DataForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(DataForm));
    EXPECT_EQ(questionsFile(), QByteArray()) << "showing the editor empties the file";
    EXPECT_TRUE(edit("Edit1")->hasFocus());
    // Edit1 already has the focus, so nine Tabs walk Edit2 to Edit10 and the tenth reaches the
    // button. Each key goes to the widget that has the focus at that moment.
    for (int i = 1; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(edit(kFields[i])->hasFocus()) << kFields[i];
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(control(w(), "Button1")->hasFocus());

    QTest::keyClick(edit("Edit3"), Qt::Key_Return);
    EXPECT_EQ(questionsFile().size(), 0) << "Enter in a field does not press Ввод";
    QTest::keyClick(control(w(), "Button1"), Qt::Key_Return);
    QTest::keyClick(control(w(), "Button1"), Qt::Key_Space);
    EXPECT_EQ(questionsFile().size(), 2 * kRecordSize);
    EXPECT_TRUE(control(w(), "Button1")->hasFocus()) << "the press does not move the focus";

    edit("Edit7")->setFocus();
    DataForm->close();
    ASSERT_FALSE(DataForm->isVisible());
    DataForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(DataForm));
    EXPECT_TRUE(edit("Edit7")->hasFocus()) << "the control that had the focus when hidden";
}

TEST_F(Editor, FieldsShowWhatThePupilWillSee)
{
    DataForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(DataForm));
    const QFont quizFace = AnsForm->font();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(edit(kFields[i])->font().family(), quizFace.family()) << kFields[i];
        EXPECT_EQ(edit(kFields[i])->font().pixelSize(), quizFace.pixelSize()) << kFields[i];
    }
    EXPECT_EQ(edit("Edit10")->font(), DataForm->font()) << "the number keeps the window's font";

    // A typical 70-character line fits the field whole, and after it the field starts from its
    // beginning again.
    const QString line =
        QStringLiteral("Какой город был столицей России до того, как ею стала Москва в 1918 г.");
    ASSERT_EQ(line.size(), 70);
    type("Edit1", line);
    EXPECT_LT(edit("Edit1")->fontMetrics().horizontalAdvance(line),
              edit("Edit1")->contentsRect().width() - 4);
    // Counts the pixels of exactly the marking colour in a picture of the field, so 0 means no
    // mark and a real mark gives more than a stray few.
    const auto tinted = [](QWidget* field) {
        const QImage shot = field->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == QColor(255, 214, 214);
        return n;
    };
    EXPECT_EQ(tinted(edit("Edit1")), 0) << "70 characters are all kept";
    EXPECT_TRUE(edit("Edit1")->toolTip().isEmpty());
    typeText(edit("Edit1"), QStringLiteral(" и ещё"));
    EXPECT_GT(tinted(edit("Edit1")), 20) << "what is past the 70 is marked";
    EXPECT_FALSE(edit("Edit1")->toolTip().isEmpty());
    EXPECT_EQ(edit("Edit1")->text(), line + QStringLiteral(" и ещё")) << "and nothing is cut while typing";
    QTest::keyClick(edit("Edit1"), Qt::Key_Tab);
    EXPECT_TRUE(edit("Edit2")->hasFocus());
    EXPECT_EQ(edit("Edit1")->cursorPosition(), 0) << "the field shows its beginning again";
    EXPECT_GT(tinted(edit("Edit1")), 20) << "still marked once the focus has gone";
    QTest::keyClick(edit("Edit1"), Qt::Key_Backspace); // no focus: nothing happens
    edit("Edit1")->setFocus();
    // 70 + 6 = 76 is the end of the text, so six Backspaces take off just what was past the limit.
    edit("Edit1")->setCursorPosition(76);
    for (int k = 0; k < 6; ++k)
        QTest::keyClick(edit("Edit1"), Qt::Key_Backspace);
    EXPECT_EQ(tinted(edit("Edit1")), 0) << "back to 70, nothing marked";
    EXPECT_TRUE(edit("Edit1")->toolTip().isEmpty());
}

TEST_F(Editor, RecordsAsBytes)
{
    DataForm->showForm();
    enter();
    enter();
    // An empty text field is stored as zero bytes throughout, and an empty number as 0, so such a
    // record is nothing but zeros.
    EXPECT_EQ(questionsFile(), QByteArray(2 * kRecordSize, '\0')) << "all fields empty, twice";
    EXPECT_EQ(fieldTexts(), QStringList(10, QString()));

    // 70 characters with a different last one, which shows that the 70th is kept. Edit2 gets six
    // more and must store the same bytes.
    const QString seventy = QString(69, u'ы') + u'!';
    type("Edit1", seventy);
    type("Edit2", seventy + QStringLiteral("лишнее"));
    type("Edit3", QStringLiteral("  Ёлка и ёж  "));
    // The file uses Windows-1251: € has the byte 0x88 there, 中 has none and becomes a question
    // mark.
    type("Edit5", QStringLiteral("中 or €"));
    type("Edit9", QStringLiteral("пятый"));
    type("Edit10", QStringLiteral("5"));
    enter();
    // Starting from zeros states two rules at once: fields left empty stay zero, and so do the
    // bytes after a short text.
    TQuestionRec expected = zeroRecord();
    storeBytes(expected.QuestionLine1, QByteArray(69, '\xFB') + '!');
    storeBytes(expected.QuestionLine2, QByteArray(69, '\xFB') + '!');
    storeBytes(expected.QuestionLine3, QByteArray("  \xA8\xEB\xEA\xE0 \xE8 \xB8\xE6  "));
    storeBytes(expected.Answer1, QByteArray("? or \x88"));
    storeBytes(expected.Answer5, QByteArray("\xEF\xFF\xF2\xFB\xE9"));
    expected.RightAnswer = 5;
    EXPECT_EQ(record(2), bytesOf(expected));
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("3"));
}

TEST_F(Editor, RightAnswerNumberThroughTheField)
{
    // The number is read as 32 bits and its low byte is stored: 300 - 256 = 44, -1 gives 255, and
    // -2147483648 has a low byte of 0. A leading space or plus is accepted, and $, x and 0x
    // introduce hexadecimal, so $1F is 1 * 16 + 15 = 31.
    const struct
    {
        const char* text;
        int stored;
    } cases[] = {{"", 0},      {"0", 0},           {"7", 7},          {"300", 44}, {"256", 0},
                 {"-1", 255},  {" 5", 5},          {"+5", 5},         {"$1F", 31}, {"x1f", 31},
                 {"0X1F", 31}, {"-2147483648", 0}, {"$FFFFFFFF", 255}};
    DataForm->showForm();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit("Edit10")->setText(QString::fromUtf8(c.text));
        enter();
        // n goes up before the multiplication, so the first case expects one record. Fatal,
        // because back() needs a file that is not empty.
        ASSERT_EQ(questionsFile().size(), ++n * kRecordSize);
        // RightAnswer is the record's last byte, so the file's last byte belongs to the record
        // just written.
        EXPECT_EQ(static_cast<unsigned char>(questionsFile().back()), c.stored);
        EXPECT_EQ(edit("Edit10")->text(), QString());
    }
}

TEST_F(Editor, InvalidNumberWritesNothingAndKeepsEveryField)
{
    DataForm->showForm();
    BoxCatcher catcher;
    // Refused are a trailing space, a gap after the sign, blanks alone, a hexadecimal prefix
    // without digits and a sign before one. The last two are too large: 2147483648 is one above
    // the largest signed 32-bit value, and $100000000 needs 33 bits.
    for (const char* text : {"abc", "5 ", "- 5", "  ", "$", "0x", "-$5", "2147483648", "$100000000"}) {
        SCOPED_TRACE(text);
        type("Edit1", QStringLiteral("вопрос"));
        edit("Edit10")->setText(QString::fromUtf8(text));
        const QStringList before = fieldTexts();
        enter();
        EXPECT_EQ(catcher.lastText(),
                  QStringLiteral("'%1' is not a valid integer value.").arg(QString::fromUtf8(text)));
        EXPECT_EQ(fieldTexts(), before);
        EXPECT_EQ(questionsFile().size(), 0);
        EXPECT_EQ(textOf(w(), "Label1"), QString());
        edit("Edit1")->clear();
    }
}

TEST_F(Editor, CountWrapsAfter255AndOutlivesClosing)
{
    DataForm->showForm();
    auto* label = control<TLabel>(w(), "Label1");
    const int oneDigit = label->width();
    for (int i = 1; i <= 257; ++i) {
        enter();
        if (i == 10) {
            EXPECT_GT(label->width(), oneDigit) << "grows with the count";
        }
        // The shown count is kept modulo 256: 255 appears as 255, 256 as 0 and 257 as 1. The file
        // is not affected and holds all 257 records.
        if (i == 255 || i == 256 || i == 257) {
            EXPECT_EQ(label->text(), QString::number(i % 256)) << i;
        }
    }
    EXPECT_EQ(questionsFile().size(), 257 * kRecordSize);
    DataForm->close();
    ASSERT_FALSE(DataForm->isVisible());
    EXPECT_EQ(questionsFile().size(), 257 * kRecordSize) << "closing keeps every record";
    DataForm->showForm();
    EXPECT_EQ(questionsFile().size(), 0);
    // Showing again empties the file but not the count, so the label goes on from 1 to 2 while the
    // file holds a single record.
    EXPECT_EQ(label->text(), QStringLiteral("1"));
    enter();
    EXPECT_EQ(label->text(), QStringLiteral("2"));
    EXPECT_EQ(questionsFile().size(), kRecordSize);
}

TEST_F(Editor, RefusedCreateThenEveryPressAndCloseFail)
{
    QDir().mkdir(folder.file(QStringLiteral("tovi.rec"))); // the system refuses to open a folder as the file
    BoxCatcher catcher;
    DataForm->showForm();
    ASSERT_EQ(catcher.count(), 1);
    EXPECT_EQ(catcher.lastText(), QStringLiteral("File access denied."));
    EXPECT_TRUE(DataForm->isVisible());

    type("Edit1", QStringLiteral("текст"));
    enter();
    EXPECT_EQ(catcher.lastText(), QStringLiteral("File access denied."));
    // The number is handled before the write: the empty field has already become 0 when the write
    // fails. That is also why "x" below is reported in place of the file error.
    EXPECT_EQ(edit("Edit10")->text(), QStringLiteral("0"));
    EXPECT_EQ(edit("Edit1")->text(), QStringLiteral("текст"));
    edit("Edit10")->setText(QStringLiteral("x"));
    enter();
    EXPECT_EQ(catcher.lastText(), QStringLiteral("'x' is not a valid integer value."))
        << "the number fails first";

    DataForm->close();
    // Close fails with a different message, 103, since there is no open file to close, and the
    // failure keeps the window open.
    EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 103."));
    EXPECT_TRUE(DataForm->isVisible());
    const int boxes = catcher.count();
    DataForm->showForm();
    EXPECT_EQ(catcher.count(), boxes) << "visible: the create is not tried again";
}

TEST_F(Editor, ShortAndRefusedWritesKeepTheFieldsAndTheGrid)
{
    DataForm->showForm();
    enter();
    BoxCatcher catcher;
    {
        // The second record fits. The third finds room for 100 bytes, less than a record, so its
        // write comes up short.
        FileSizeLimit limit(2 * kRecordSize + 100);
        ASSERT_TRUE(limit.ok());
        enter();
        EXPECT_EQ(catcher.count(), 0);
        type("Edit1", QStringLiteral("третий"));
        enter();
        EXPECT_EQ(catcher.lastText(), QStringLiteral("Disk full."));
        EXPECT_EQ(edit("Edit1")->text(), QStringLiteral("третий"));
        EXPECT_EQ(edit("Edit10")->text(), QStringLiteral("0")) << "an empty number field now shows 0";
        EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("2"));
        // The 100 bytes already written are cut off again; left in place, they would shift each
        // later record off its boundary.
        EXPECT_EQ(questionsFile().size(), 2 * kRecordSize) << "back on the record grid";
    }
    {
        // Now the limit is exactly the file's present size, so not one byte can be written and the
        // system refuses outright, which is reported differently from a short write.
        FileSizeLimit limit(2 * kRecordSize);
        enter();
        EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 223.")) << "a write the system refuses";
        EXPECT_EQ(edit("Edit1")->text(), QStringLiteral("третий"));
    }
    enter();
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("3"));
    EXPECT_EQ(questionsFile().size(), 3 * kRecordSize);
    // A text field starts with its length byte, 6 here, followed by the six letters in
    // Windows-1251.
    EXPECT_EQ(record(2).left(7), QByteArray("\x06\xF2\xF0\xE5\xF2\xE8\xE9"));
}

TEST_F(Editor, FileWrittenInTheEditorIsTakenAsAQuiz)
{
    DataForm->showForm();
    const QStringList q1 = {QStringLiteral("Сколько будет 2 + 2?"),
                            QString(),
                            QString(),
                            QString(),
                            QStringLiteral("3"),
                            QStringLiteral("4"),
                            QStringLiteral("5"),
                            QString(),
                            QString(),
                            QStringLiteral("2")};
    const QStringList q2 = {QStringLiteral("Столица Франции?"),
                            QString(),
                            QString(),
                            QString(),
                            QStringLiteral("Париж"),
                            QStringLiteral("Лион"),
                            QString(),
                            QString(),
                            QString(),
                            QStringLiteral("1")};
    for (const QStringList& q : {q1, q2}) {
        for (int i = 0; i < 10; ++i)
            edit(kFields[i])->setText(q[i]);
        enter();
    }
    DataForm->close();

    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("Сколько будет 2 + 2?"));
    EXPECT_EQ(textOf(AnsForm, "Label6"), QStringLiteral("4"));
    // Answer n belongs to Button n+1, since Button1 moves on. Button5 is thus the fourth answer,
    // empty in this question and so disabled.
    EXPECT_FALSE(control(AnsForm, "Button5")->isEnabled());
    click(AnsForm, "Button3");
    EXPECT_EQ(textOf(AnsForm, "Label10"), QStringLiteral(" Правильно "));
    click(AnsForm, "Button1");
    // Button3 is answer 2, "Лион", while the record says 1. One right out of two gives the mark 2
    // below.
    click(AnsForm, "Button3");
    EXPECT_EQ(textOf(AnsForm, "Label10"), QStringLiteral(" Неправильно, правильный ответ: 1 "));
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(textOf(AnsForm, "Label3"), QStringLiteral("  Ваша оценка: 2"));
}

TEST_F(Editor, QuizShownWhileTheEditorIsOpenReadsWhatIsWrittenSoFar)
{
    DataForm->showForm();
    edit("Edit1")->setText(QStringLiteral("первый"));
    enter();
    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("первый"));
    edit("Edit1")->setText(QStringLiteral("второй"));
    enter();
    // The record was added after the quiz had opened the file, so the quiz must look for the next
    // record at the press and not fix the count at opening.
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("второй"));
    AnsForm->close();
    ASSERT_FALSE(AnsForm->isVisible());
    edit("Edit1")->setText(QStringLiteral("третий"));
    enter();
    DataForm->close();
    ASSERT_FALSE(DataForm->isVisible()) << "the quiz's close did not close the editor's file";
    EXPECT_EQ(questionsFile().size(), 3 * kRecordSize);
    EXPECT_EQ(record(2).mid(1, 6), QByteArray("\xF2\xF0\xE5\xF2\xE8\xE9"));
}

TEST_F(Editor, EditorShownWhileAQuizIsOpenEmptiesTheFileUnderIt)
{
    writeQuestions(numberedQuestions(3));
    AnsForm->showForm();
    click(AnsForm, "Button1");
    DataForm->showForm();
    EXPECT_EQ(questionsFile().size(), 0);
    // The quiz had read record 1 of 3; the next read finds an empty file and counts as the end,
    // with one question asked.
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 1")) << "the quiz finds its end";
    enter();
    enter();
    AnsForm->close();
    DataForm->close();
    EXPECT_FALSE(DataForm->isVisible());
    EXPECT_FALSE(AnsForm->isVisible());
    // The two presses wrote records of zeros. A record written by the quiz at its own position in
    // the file would show up as extra length.
    EXPECT_EQ(questionsFile(), QByteArray(2 * kRecordSize, '\0')) << "the quiz's slot never wrote";
}
