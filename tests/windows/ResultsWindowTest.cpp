// SPDX-License-Identifier: GPL-3.0-or-later
// Attempts driven through the quiz window as start-up wires it, kept in SQLite.

#include "app/ResultsSetup.h"
#include "core/exam/ExamClock.h"
#include "core/results/LocalStore.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Ui.h"

#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <pwd.h>
#include <unistd.h>

namespace {

// The five answer texts given to every hand-built question in the tests below, so those questions
// differ in their text and right answer alone.
const QStringList kFive = {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                           QStringLiteral("четыре"), QStringLiteral("пять")};

// Each test plays a quiz by pressing the window's own buttons while the recording set-up listens,
// then reads the result back from the database file. The usual order is to write the questions,
// start recording, show the window, press through the quiz and call kept(). An attempt that has
// not reached its end step needs endProgram() before kept(), since it is written when the
// recording goes away.
class RecordedQuiz : public ProgramTest
{
protected:
    // Declared before the two members below: the database path is built from it, and as members
    // are destroyed in reverse order, the recording is gone before the folder is removed.
    QTemporaryDir data;
    // Its folder is not made here. One test relies on that and puts a plain file in the folder's
    // place to make the saving fail.
    QString database = data.filePath(QStringLiteral("velt/results.sqlite"));
    // Stays null until startRecording(). Destroying it stands for the end of the program and
    // writes an attempt still running.
    std::unique_ptr<app::ResultsSetup> recording;

    // Builds the settings in code, not from a settings file, and attaches the recording to the
    // quiz window. Called again, it replaces the former recording, so a test that changes the
    // settings calls endProgram() first.
    void startRecording(results::StoreKind store = results::StoreKind::Sqlite, bool askName = false)
    {
        results::Settings s;
        s.store = store;
        s.askName = askName;
        s.localFile = database;
        recording = std::make_unique<app::ResultsSetup>(s);
        recording->attach(AnsForm);
    }
    // What the program does at its end.
    void endProgram() { recording.reset(); }

    // Opens its own store on the same file at each call, so a test sees what was really written
    // and not what the recorder holds in memory.
    std::vector<results::Attempt> kept() { return results::LocalStore(database).kept(); }

    // The one button that starts the quiz, goes on to the next question and, after the last one,
    // takes the end step.
    void press() { click(AnsForm, "Button1"); }
    // Answers are counted from 1, but Button1 is the button that goes on, so the names are one
    // ahead: answer(2) clicks Button3.
    void answer(int n)
    {
        const QByteArray name = "Button" + QByteArray::number(n + 1);
        click(AnsForm, name.constData());
    }
};

TEST_F(RecordedQuiz, AnAttemptLandsWithEveryField)
{
    const TQuestionRec q1 =
        question({QStringLiteral("Столица России?"), QStringLiteral("вторая строка")}, kFive, 2);
    const TQuestionRec q2 = question({QStringLiteral("Сколько будет 2 + 2?")}, kFive, 4);
    // An empty first line followed by a filled one: the kept first line must stay empty and not
    // slip to the second.
    const TQuestionRec q3 = question({QString(), QStringLiteral("первая пуста")}, kFive, 1);
    writeQuestions(bytesOf(q1) + bytesOf(q2) + bytesOf(q3));
    startRecording();
    // A millisecond of slack here and at the end keeps the comparisons from failing on a rounding
    // of the kept times.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    AnsForm->showForm();
    press();
    answer(2); // right
    press();
    answer(3); // wrong
    press();   // left unanswered
    EXPECT_FALSE(QFile::exists(database)) << "nothing is written during the quiz";
    press(); // the end step: 1 of 3, mark 2
    EXPECT_EQ(textOf(AnsForm, "Label3"), QStringLiteral("  Ваша оценка: 2"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    const results::Attempt& a = attempts[0];
    EXPECT_FALSE(a.id.isNull());
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(a.login, QString::fromLocal8Bit(pw->pw_name));
    // The account's full name is the part of this field before its first comma: "Anna,Room 1"
    // gives "Anna".
    EXPECT_EQ(a.fullName, QString::fromLocal8Bit(pw->pw_gecos).section(u',', 0, 0));
    EXPECT_EQ(a.host, QSysInfo::machineHostName());
    EXPECT_TRUE(a.pupilName.isEmpty() && a.pupilClass.isEmpty());
    EXPECT_LE(before, a.started);
    EXPECT_LE(a.started, a.ended);
    EXPECT_LE(a.ended, after);
    EXPECT_EQ(a.started.timeSpec(), Qt::UTC);
    // The folder is kept in its canonical form, so a temporary folder reached through a symbolic
    // link must be resolved before comparing.
    EXPECT_EQ(a.questionsFolder, QFileInfo(folder.path()).canonicalFilePath());
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.asked, 3);
    EXPECT_EQ(a.right, 1);
    EXPECT_EQ(a.mark, 2);
    // The expected rows in the order asked. Answer 0 stands for a question left unanswered, which
    // counts as not right.
    const struct
    {
        TQuestionRec rec;
        const char* firstLine;
        int answer;
        bool right;
    } want[] = {{q1, "Столица России?", 2, true}, {q2, "Сколько будет 2 + 2?", 3, false}, {q3, "", 0, false}};
    ASSERT_EQ(a.questions.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const results::AskedQuestion& q = a.questions[static_cast<size_t>(i)];
        EXPECT_EQ(q.seq, i + 1);
        EXPECT_EQ(q.recordNo, i + 1);
        // The hash is taken over the record's bytes as they stand in the question file, so the
        // same record can be recognised by its content.
        EXPECT_EQ(q.recordHash, results::recordHash(bytesOf(want[i].rec)));
        EXPECT_EQ(q.firstLine, QString::fromUtf8(want[i].firstLine));
        EXPECT_EQ(q.rightAnswer, want[i].rec.RightAnswer);
        EXPECT_EQ(q.answer, want[i].answer);
        EXPECT_EQ(q.right, want[i].right);
    }
    // Worked out again from the rows read back, so the kept fingerprint and the kept rows must
    // agree.
    EXPECT_EQ(a.fingerprint, results::sequenceHash(a.questions));

    // The next attempt on the same window is a new one.
    AnsForm->closeForm();
    // This time the second question is left unanswered, where the first attempt answered it with
    // 3. The fingerprint must still match, as it depends on the questions and their order and not
    // on the answers.
    AnsForm->showForm();
    press();
    answer(2);
    for (int k = 0; k < 3; ++k)
        press();
    ASSERT_EQ(kept().size(), 2u);
    EXPECT_NE(kept()[1].id, a.id);
    EXPECT_EQ(kept()[1].fingerprint, a.fingerprint) << "the same questions in the same order";
}

TEST_F(RecordedQuiz, AQuestionThatCannotBeReadHasItsRowSoTheFiguresAgree)
{
    // A file cut short: the window counts the piece as asked and shows its read error; an
    // answer then pressed is the piece's, not the question before it.
    const TQuestionRec q1 = question({QStringLiteral("Столица России?")}, kFive, 3);
    // One whole record and then 100 stray bytes, too few for a second one.
    writeQuestions(bytesOf(q1) + QByteArray(100, 'x'));
    startRecording();
    AnsForm->showForm();
    press();
    {
        // Lives just for this press, so the count is that of the boxes shown while the cut record
        // is read.
        BoxCatcher boxes;
        press();
        EXPECT_EQ(boxes.count(), 1) << "the read error is shown";
    }
    answer(3);
    press();
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 2"));

    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    const results::Attempt& a = attempts[0];
    EXPECT_EQ(a.asked, 2);
    ASSERT_EQ(a.questions.size(), 2u) << "asked as many as its rows, as the school's server checks";
    EXPECT_EQ(a.questions[0].answer, 0) << "the first question was left unanswered";
    EXPECT_EQ(a.questions[1].seq, 2);
    EXPECT_EQ(a.questions[1].recordNo, 2);
    EXPECT_EQ(a.questions[1].answer, 3);
    // The total is compared with the rows and not with a fixed number: what matters is that the
    // two agree, whatever the piece holds as its right answer.
    EXPECT_EQ(a.right,
              static_cast<int>(std::count_if(a.questions.begin(), a.questions.end(),
                                             [](const results::AskedQuestion& q) { return q.right; })));
}

TEST_F(RecordedQuiz, TheOptionsAndAnEndByTimeReachTheStoreAsTheProgramWiresIt)
{
    // Four questions whose right answer is 1; answer(1) is right in each test that uses this
    // helper so.
    writeQuestions(numberedQuestions(4, 1));
    // The options stand beside the question file: draw 2 of the 4 questions and allow one minute.
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ndraw=2\ntime=1\n");
    exam::ManualClock clock;
    AnsForm->setClock(&clock);
    startRecording();
    AnsForm->showForm();
    press();
    answer(1);
    // 60,000 ms is the whole of time=1. Moving the clock does nothing by itself; the tick that
    // follows makes the window look at it and end the quiz.
    clock.advance(60'000);
    AnsForm->tick();
    // The clock is a local of this test, so the window must let go of it before the test returns.
    AnsForm->setClock(nullptr);
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 2"));

    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].examOptions, QStringLiteral("draw=2 time=1"));
    EXPECT_TRUE(attempts[0].endedByTime);
    // Just one question was shown before the time ran out, yet both drawn ones count as asked and
    // both have rows.
    EXPECT_EQ(attempts[0].asked, 2);
    EXPECT_EQ(attempts[0].questions.size(), 2u);
}

TEST_F(RecordedQuiz, AnUnfinishedAttemptIsKeptAtExit)
{
    writeQuestions(numberedQuestions(4, 1));
    startRecording();
    AnsForm->showForm();
    press();
    answer(1);
    press();
    // No end step was taken, so nothing but the end of the recording can write this attempt.
    endProgram();
    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_FALSE(attempts[0].finished);
    // The mark is absent, not zero: it is given at the end step, which was never reached.
    EXPECT_FALSE(attempts[0].mark);
    // The second question was on the screen without an answer and counts as asked all the same.
    EXPECT_EQ(attempts[0].asked, 2);
    EXPECT_EQ(attempts[0].right, 1);
}

TEST_F(RecordedQuiz, AQuizClosedAndShownAgainIsOneAttempt)
{
    writeQuestions(numberedQuestions(3, 1));
    startRecording();
    AnsForm->showForm();
    press();
    answer(1);
    // Closing in mid-quiz does not end the attempt. A new one begins after a reopening only if the
    // end step was taken before, as in the first test.
    AnsForm->closeForm();
    AnsForm->showForm(); // the file starts again; the counters go on
    for (int k = 0; k < 3; ++k) {
        press();
        // Right for the first question and wrong for the other two. With the right answer given
        // before the window was closed, that makes 2 right of 4.
        answer(k == 0 ? 1 : 2);
    }
    press();
    EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: 4"));
    endProgram();
    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_TRUE(attempts[0].finished);
    EXPECT_EQ(attempts[0].asked, 4);
    EXPECT_EQ(attempts[0].right, 2);
    std::vector<int> seq, recordNo;
    for (const results::AskedQuestion& q : attempts[0].questions) {
        seq.push_back(q.seq);
        recordNo.push_back(q.recordNo);
    }
    // The place in the attempt runs on through the reopening, while the record number follows the
    // file and starts again: record 1 is asked twice, as the 1st and the 2nd question.
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(recordNo, (std::vector<int>{1, 1, 2, 3}));
}

TEST_F(RecordedQuiz, OffRecordsNothingAndAFailureShowsNoBox)
{
    writeQuestions(numberedQuestions(1, 1));
    startRecording(results::StoreKind::Off);
    // With the store off there is no recorder at all, so code that asks for it must be ready for
    // null.
    EXPECT_EQ(recording->recorder(), nullptr);
    AnsForm->showForm();
    press();
    answer(1);
    press();
    endProgram();
    EXPECT_FALSE(QFile::exists(database));

    // The data folder cannot be made: the quiz goes on as ever, with no box.
    QFile blocker(data.filePath(QStringLiteral("velt")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startRecording();
    BoxCatcher boxes;
    AnsForm->closeForm();
    AnsForm->showForm();
    press();
    answer(1);
    press();
    EXPECT_EQ(textOf(AnsForm, "Label3"), QStringLiteral("  Ваша оценка: 5"));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    // The failure shows nowhere but in this count: one attempt could not be saved, so it stands at
    // 1.
    EXPECT_EQ(recording->recorder()->failures(), 1);
}

TEST_F(RecordedQuiz, TheNameAndClassAreAskedBeforeTheFirstQuestionWhenSetUp)
{
    writeQuestions(numberedQuestions(2, 1));
    startRecording(results::StoreKind::Sqlite, true);
    AnsForm->showForm();
    QString shownFirst;
    // The press below does not return while the name dialog is open, so the steps inside the
    // dialog are queued first and run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        // Read while the dialog is still open; a question number here would mean that the question
        // was shown too early.
        shownFirst = textOf(AnsForm, "Label1");
        auto* start = control<QPushButton>(dialog, "StartButton");
        EXPECT_FALSE(start->isEnabled()) << "a name is needed";
        // The spaces at both ends are typed on purpose: the name must be kept without them.
        typeText(control<QLineEdit>(dialog, "PupilName"), QStringLiteral(" Петрова Аня "));
        typeText(control<QLineEdit>(dialog, "PupilClass"), QStringLiteral("7Б"));
        EXPECT_TRUE(start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);
    });
    press();
    EXPECT_TRUE(shownFirst.isEmpty()) << "the question came after the dialog";
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("Вопрос 1"));
    answer(1);
    press(); // no dialog within an attempt
    answer(1);
    press();
    const std::vector<results::Attempt> attempts = kept();
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].pupilName, QStringLiteral("Петрова Аня"));
    EXPECT_EQ(attempts[0].pupilClass, QStringLiteral("7Б"));
    EXPECT_EQ(attempts[0].mark, 5);
}

// Here the dialog is ended from outside, with neither a name given nor the dialog refused. The
// press must return without taking a question, and the end of the recording, which would write a
// running attempt, must find none.
TEST_F(RecordedQuiz, TheSessionsEndWhileTheNameIsAskedKeepsNoAttempt)
{
    writeQuestions(numberedQuestions(2, 1));
    startRecording(results::StoreKind::Sqlite, true);
    AnsForm->showForm();
    bool asked = false;
    QTimer::singleShot(0, [&] {
        // Noted before the loops are ended, so the test cannot pass merely because no dialog ever
        // came up.
        asked = qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr;
        // What SIGTERM, SIGHUP or the session manager's quit do: end the event loops.
        QCoreApplication::exit(0);
    });
    press();
    EXPECT_TRUE(asked);
    EXPECT_EQ(textOf(AnsForm, "Label1"), QString()) << "no question is shown";
    EXPECT_NE(textOf(AnsForm, "Label11"), QStringLiteral("Вопрос №: 1"));
    endProgram();
    EXPECT_TRUE(kept().empty()) << "an attempt begins with its first question";
}

TEST_F(RecordedQuiz, TheNameDialogIsWideExplainsItselfAndGivesTheKeyboardBack)
{
    writeQuestions(numberedQuestions(2, 1));
    startRecording(results::StoreKind::Sqlite, true);
    AnsForm->showForm();
    // Focus can be checked only in an active window, and activation comes from the window system
    // some time after the show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(AnsForm));
    auto* question = control(AnsForm, "Button1");
    ASSERT_TRUE(question->hasFocus());
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        EXPECT_EQ(textOf(dialog, "PupilWhy"), QStringLiteral("Фамилию и имя увидит учитель в результатах"));
        EXPECT_EQ(dialog->font().family(), toolkit::pixelFont(QStringLiteral("Baltica"), 16).family());
        auto* name = control<QLineEdit>(dialog, "PupilName");
        for (QLineEdit* field : {name, control<QLineEdit>(dialog, "PupilClass")})
            EXPECT_GE(field->width(), 300) << field->objectName().toStdString();
        const QString longName = QStringLiteral("Щукина-Дробышевская Анастасия");
        // The text must fit with 8 pixels to spare, as the field's inner margins take some of its
        // width.
        EXPECT_LT(name->fontMetrics().horizontalAdvance(longName), name->contentsRect().width() - 8)
            << "the long name shows whole, without scrolling";
        // What would not show as typed is not taken: a right-to-left override, a zero-width space.
        for (const QString& hidden : {QStringLiteral("Петров\u202eав"), QStringLiteral("Пет\u200bров")}) {
            // Emptied before each try, so that an empty field afterwards proves the whole
            // insertion was refused, not just the hidden character dropped.
            name->clear();
            name->insert(hidden);
            EXPECT_EQ(name->text(), QString()) << "refused: " << hidden.toStdString();
        }
        typeText(name, longName);
        // Return in the name field starts the quiz, with the class left empty: the name alone is
        // required.
        QTest::keyClick(name, Qt::Key_Return);
        // The window manager hands the activation to a window of its choosing as the box goes.
        MainForm->activateWindow();
    });
    // Pressed by key, so the button has the focus when the dialog opens and must have it again
    // afterwards.
    QTest::keyClick(question, Qt::Key_Space);
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("Вопрос 1"));
    // Waited for and not checked at once, because the change of the active window arrives through
    // the event loop.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == AnsForm; }))
        << "the quiz window has the keyboard again";
    EXPECT_EQ(QApplication::focusWidget(), question) << "and its control the focus";
}

TEST_F(RecordedQuiz, EscOrTheCloseBoxInTheNameDialogTakesNoQuestionAndRecordsNothing)
{
    writeQuestions(numberedQuestions(2, 1));
    startRecording(results::StoreKind::Sqlite, true);
    AnsForm->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(AnsForm));
    auto* question = control(AnsForm, "Button1");
    // The second round runs on the same window, so it also shows that a refused dialog leaves the
    // quiz ready to be started again.
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close box");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            auto* name = control<QLineEdit>(dialog, "PupilName");
            // A valid name is typed first: leaving the dialog must drop it and not take it as a
            // start.
            typeText(name, QStringLiteral("Петрова Аня"));
            if (byEsc)
                QTest::keyClick(name, Qt::Key_Escape);
            else
                dialog->close();
        });
        QTest::keyClick(question, Qt::Key_Space);
        EXPECT_EQ(textOf(AnsForm, "Label5"), QStringLiteral("Для начала опроса нажмите кнопку..."));
        EXPECT_EQ(textOf(AnsForm, "Label11"), QStringLiteral("Всего вопросов: "));
        EXPECT_EQ(AnsForm->AskedCount, 0) << "no question taken";
        EXPECT_TRUE(question->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == AnsForm; }));
        EXPECT_EQ(QApplication::focusWidget(), question);
    }
    endProgram();
    // The file check comes first, so the store is not opened when no database was made.
    EXPECT_TRUE(!QFile::exists(database) || kept().empty()) << "no attempt without a name";
}

} // namespace

// A session that ends sends the program SIGTERM: with recording on it quits through its event
// loop, where an attempt still running would be kept.
TEST(RecordedProgram, EndsCleanlyOnTheSessionsSignal)
{
    QTemporaryDir data;
    TempFolder work;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This Qt platform draws without a display, so the program can run where there is no screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns the program's data folder to a temporary one, so the run does not touch the user's own
    // results and the last check knows where to look.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), work.file(QStringLiteral("quiz.ini")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(QStringLiteral(QUIZ_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Still running after 1.5 seconds is what is wanted here: the program has not quit by itself
    // and has had time to start before the signal is sent.
    EXPECT_FALSE(p.waitForFinished(1500)) << p.readAllStandardError().toStdString();
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    // A program killed by SIGTERM itself would be reported as a crash. A normal exit with code 0
    // shows that the signal was turned into an ordinary quit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("velt/results.sqlite"))))
        << "no attempt, no database: start-up opens nothing";
}
