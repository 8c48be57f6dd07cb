// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's workspace as a teacher drives it: a question corrected, undone and redone, rows
// moved and deleted, the test saved to exactly the records shown, the old test kept; what a field
// cannot hold never typed; a newer test on disk never overwritten; a view for who may not write.

#include "windows/teacher/TeacherWindow.h"
#include "core/exam/ExamPlan.h"
#include "core/passwords/PasswordCheck.h"
#include "core/questions/QuestionTable.h"
#include "core/questions/formats/Conversion.h"
#include "support/ChildProcess.h"
#include "support/FileTimes.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/TempFolder.h"
#include "support/Ui.h"
#include "windows/quiz/Ans.h"
#include "windows/teacher/BackupsDialog.h"
#include "windows/teacher/ExamOptionsDialog.h"
#include "windows/teacher/ImportDialog.h"
#include "windows/teacher/QuizPreview.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using teacher::TeacherWindow;

// Answers the next message box by the button named `button`, and keeps what it said.
class Answer
{
public:
    // The polling starts here, so an Answer has to be built before the call that opens the box.
    // That call blocks in the box's own event loop, and the timer fires inside it; built
    // afterwards, it would come too late and the test would hang on the open box.
    explicit Answer(QString button) : m_button(std::move(button))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no dialog is open or the open one is not a message box, so
            // those ticks do nothing and the next one looks again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Name and text are copied before the click, because the click closes the box and its
            // owner may then destroy it.
            seen = box->objectName();
            text = box->text();
            // The name is tried first as an object name and then as the caption, with the
            // mnemonic's ampersand taken out, so a caption "&Сохранить" also answers to
            // "Сохранить". If neither fits, nothing is clicked and the box stays open.
            if (auto* b = box->findChild<QPushButton*>(m_button))
                b->click();
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(u'&') == m_button)
                        b->click();
        });
        m_timer.start();
    }
    // Both stay empty when no box came up, so comparing `seen` with a name also proves that a box
    // was shown.
    QString seen, text;

private:
    QString m_button;
    // As a member the timer stops with the object. The tests put an Answer in a block of its own
    // so that it cannot also answer the box of a later step.
    QTimer m_timer;
};

// Each test gets a fresh folder and the path of a test file in it, but not the file: a test writes
// tovi.rec before it calls openWindow(), and sets the file's mode or owner before that too where
// they matter.
class Workspace : public ::testing::Test
{
protected:
    // The environment belongs to the whole process, so it is set again for each test and before
    // any window is made that could read it.
    void SetUp() override
    {
        // The window keeps its geometry in the user's own settings: here, the test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file(QStringLiteral("config"))));
        // An attempt recorded by mistake would land under this folder, which is where the tests of
        // trying a quiz out look for results.sqlite and expect nothing.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.file(QStringLiteral("data"))));
        path = folder.file(QStringLiteral("tovi.rec"));
    }
    // Returns once the window is exposed, so that checks of visibility and focus do not race with
    // the showing. EXPECT is used because ASSERT returns without a value and cannot stand in a
    // function that returns one.
    std::unique_ptr<TeacherWindow> openWindow()
    {
        auto w = std::make_unique<TeacherWindow>(path);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // Goes through the action, as a menu or tool button would. Qt ignores trigger() on a disabled
    // action, so a step that is wrongly disabled shows up as an unchanged model in the checks
    // after it.
    static void trigger(QWidget* w, const char* action) { control<QAction>(w, action)->trigger(); }
    static void selectRow(TeacherWindow* w, int row)
    {
        auto* view = control<QTableView>(w, "questions");
        // Earlier steps can leave several rows selected, such as the pair moved down together;
        // clearing makes the given row the only one that the next action works on.
        view->selectionModel()->clearSelection();
        view->selectRow(row);
    }
    // Reads the record in the model rather than the edit field, so a test can tell that typing has
    // reached the data and not just the widget.
    static QString first(TeacherWindow* w, int row)
    {
        return storedText(w->model().record(row).QuestionLine1);
    }

    TempFolder folder;
    QString path;
};

TEST_F(Workspace, EditsUndoneRedoneMovedDeletedAndSavedAsTheExactRecords)
{
    const QByteArray original = numberedQuestions(3);
    folder.write(QStringLiteral("tovi.rec"), original);
    // Handing a file to other ids takes a privileged process, so this test has to run as one. The
    // ids differ from the process's own, which lets the checks at the end tell a kept owner from
    // one that the save replaced.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    auto w = openWindow();
    EXPECT_EQ(w->model().rowCount(), 3);
    EXPECT_FALSE(control<QLabel>(w.get(), "accessBanner")->isVisible());

    // Rows count from 0, so row 1 holds "Вопрос 2".
    selectRow(w.get(), 1);
    auto* line1 = control<QLineEdit>(w.get(), "line1");
    EXPECT_EQ(line1->text(), QStringLiteral("Вопрос 2"));
    // The field takes focus for the typing, and end(false) puts the cursor behind the text without
    // selecting it; the typed letters are then added and do not replace what is there.
    line1->setFocus();
    line1->end(false);
    typeText(line1, QStringLiteral(" исправлен"));
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2 исправлен"));
    // "Вопрос 2" has 8 characters and " исправлен" has 10, which makes 18 of the 70 a line can
    // hold.
    EXPECT_EQ(textOf(w.get(), "line1Count"), QStringLiteral("18/70"));
    EXPECT_TRUE(w->isWindowModified());
    trigger(w.get(), "actionUndo"); // the whole typing is one step
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2"));
    EXPECT_EQ(line1->text(), QStringLiteral("Вопрос 2"));
    // Undoing back to the loaded state clears the modified mark as well; the mark follows the
    // position in the undo history, not the mere fact that something was typed.
    EXPECT_FALSE(w->isWindowModified());
    trigger(w.get(), "actionRedo");
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2 исправлен"));

    selectRow(w.get(), 2);
    // The order goes from 1, 2, 3 to 1, 3, 2, with the corrected question last.
    trigger(w.get(), "actionUp");
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 3"));
    EXPECT_EQ(first(w.get(), 2), QStringLiteral("Вопрос 2 исправлен"));
    // Two rows at once, down past the third, then back.
    auto* view = control<QTableView>(w.get(), "questions");
    // The selection runs from column 0 to column 9 of rows 0 and 1. ClearAndSelect drops the
    // single row chosen before, so the move takes exactly these two.
    view->selectionModel()->select(QItemSelection(w->model().index(0, 0), w->model().index(1, 9)),
                                   QItemSelectionModel::ClearAndSelect);
    trigger(w.get(), "actionDown");
    // From 1, 3, 2 the pair 1, 3 moves below the last row and gives 2, 1, 3. One undo brings back
    // 1, 3, 2, so moving several rows counts as a single step.
    EXPECT_EQ(first(w.get(), 0), QStringLiteral("Вопрос 2 исправлен"));
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(first(w.get(), 0), QStringLiteral("Вопрос 1"));

    // With question 1 gone the file should hold question 3 and then the corrected question 2,
    // which is the order compared below.
    selectRow(w.get(), 0);
    trigger(w.get(), "actionDelete");
    ASSERT_EQ(w->model().rowCount(), 2);
    trigger(w.get(), "actionSave");
    EXPECT_FALSE(w->isWindowModified());

    // Records have a fixed size, so the third starts at byte 2 * kRecordSize. It was moved but
    // never edited and has to come out byte for byte as it went in.
    const QByteArray third = original.mid(2 * kRecordSize, kRecordSize);
    // The expected record is built from its texts and not taken from the window, so an error in
    // the model cannot hide in both sides of the comparison.
    TQuestionRec edited = question({QStringLiteral("Вопрос 2 исправлен")},
                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("d"), QStringLiteral("e")},
                                   1);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), third + bytesOf(edited));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), original) << "the old test is kept";
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    // The mask keeps the permission and special bits and drops the file type that st_mode also
    // carries.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(Workspace, AFieldTakesSeventyCharactersOfWhatTheFileCanHold)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    auto w = openWindow();
    auto* line2 = control<QLineEdit>(w.get(), "line2");
    line2->setFocus();
    // One letter more than the field holds: the 71st is dropped and the first 70 stay.
    typeText(line2, QString(71, u'ж'));
    EXPECT_EQ(line2->text(), QString(70, u'ж'));
    EXPECT_EQ(textOf(w.get(), "line2Count"), QStringLiteral("70/70"));
    auto* answer = control<QLineEdit>(w.get(), "answer1");
    answer->setFocus();
    answer->end(false);
    // The field holds "a" before this. The Greek letter is refused by itself and the "!" typed
    // after it still goes in, so one bad character does not cost the rest of the input.
    typeText(answer, QStringLiteral("λ!"));
    EXPECT_EQ(answer->text(), QStringLiteral("a!")) << "a letter windows-1251 lacks is not typed";
}

TEST_F(Workspace, ATestChangedOnDiskIsNeverOverwritten)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    auto w = openWindow();
    selectRow(w.get(), 0);
    // Leaves an unsaved change in the window, so that the save has something to lose when it meets
    // the newer file.
    trigger(w.get(), "actionDelete");
    // Another teacher saves meanwhile.
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(4));
    ASSERT_TRUE(timeMovedOn(folder.file(QStringLiteral("tovi.rec"))));
    {
        Answer cancel(QStringLiteral("cancel"));
        trigger(w.get(), "actionSave");
        EXPECT_EQ(cancel.seen, QStringLiteral("changedOnDisk"));
    }
    // After cancelling, both sides are intact: the other teacher's four questions on disk, and
    // this window's deletion still pending.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(4));
    EXPECT_TRUE(w->isWindowModified());
    {
        // Choosing to reload gives up the window's own deletion: the model takes the four rows
        // from the disk and has nothing left to save.
        Answer reload(QStringLiteral("reload"));
        trigger(w.get(), "actionSave");
    }
    EXPECT_EQ(w->model().rowCount(), 4) << "reloaded from the disk";
    EXPECT_FALSE(w->isWindowModified());
}

TEST_F(Workspace, ClosingWithUnsavedChangesAsks)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    auto w = openWindow();
    selectRow(w.get(), 0);
    trigger(w.get(), "actionDuplicate");
    EXPECT_EQ(w->model().rowCount(), 3);
    {
        // QWidget::close() returns false when the window refuses to close, which is how the
        // cancelled question shows here.
        Answer cancel(QStringLiteral("Отмена"));
        EXPECT_FALSE(w->close());
        EXPECT_EQ(cancel.seen, QStringLiteral("unsaved"));
    }
    EXPECT_TRUE(w->isVisible());
    {
        Answer save(QStringLiteral("Сохранить"));
        EXPECT_TRUE(w->close());
    }
    // Two questions and the duplicate make three records, so the answer to the box did write the
    // file before the window closed.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), 3 * kRecordSize);
}

// Does `act` on the next modal dialog of type D once `ready` says so, from inside its event loop.
template <typename D> class OnDialog
{
public:
    // Like Answer it must exist before the dialog opens, since the opening call blocks until the
    // dialog closes. Unlike Answer it acts once in its life, and `ready` can hold it back while
    // the dialog is still working.
    OnDialog(std::function<bool(D*)> ready, std::function<void(D*)> act) : m_ready(ready), m_act(act)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || m_done || !m_ready(d))
                return;
            // Set before the action runs: a click in `m_act` can open an event loop of its own,
            // and a tick arriving there would otherwise act on the dialog a second time.
            m_done = true;
            m_act(d);
        });
        m_timer.start();
    }
    // Tests assert this after the opening call. When it is false the action never ran, and
    // whatever variables it was to fill still have their first values.
    bool done() const { return m_done; }

private:
    std::function<bool(D*)> m_ready;
    std::function<void(D*)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// The import dialog's preview as the teacher reads it: line, kind and text, a row each.
QStringList previewRows(teacher::ImportDialog* d)
{
    // QTableWidget::item() returns null for a cell without an item, so this relies on the preview
    // filling the first three columns of each row.
    QStringList rows;
    auto* preview = control<QTableWidget>(d, "importPreview");
    for (int r = 0; r < preview->rowCount(); ++r)
        rows << preview->item(r, 0)->text() + u'|' + preview->item(r, 1)->text() + u'|' +
                    preview->item(r, 2)->text();
    return rows;
}

TEST_F(Workspace, AnImportIsPreviewedWithItsRefusalsAndAddsExactlyTheGoodQuestions)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    const QByteArray text = "Столица?\nA) Москва\nB) Тверь\nANSWER: A\n"
                            "\n"
                            "Сломан?\nA) да\nANSWER: Z\n"
                            "\n"
                            "Два плюс два?\nA) 4\nB) 5\nANSWER: A\n";
    folder.write(QStringLiteral("bank.txt"), text);
    auto w = openWindow();
    QStringList shown;
    // The preview is read only once the dialog reports that it has finished; earlier the table
    // could hold just part of the rows. Reading comes before the click, which closes the dialog.
    OnDialog<teacher::ImportDialog> add([](teacher::ImportDialog* d) { return d->finished(); },
                                        [&](teacher::ImportDialog* d) {
                                            shown = previewRows(d);
                                            click(d, "importAdd");
                                        });
    w->importFrom(folder.file(QStringLiteral("bank.txt")));
    ASSERT_TRUE(add.done());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("1|вопрос 1|Столица?"),
                           QStringLiteral("8|ошибка|правильный ответ «Z» — не буква и не номер от 1 до 5"),
                           QStringLiteral("10|вопрос 2|Два плюс два?")}));
    questions::formats::ImportOptions skipBad;
    // The reference result comes from the same importer, told to pass over what it refuses, so
    // records[0] and records[1] are the first and third questions of the text.
    skipBad.skipBad = true;
    const questions::formats::ImportResult expected = questions::formats::importBytes(text, skipBad);
    ASSERT_EQ(w->model().rowCount(), 3);
    // The imported rows stand after the question that was already there, in the order of the text.
    EXPECT_EQ(bytesOf(w->model().record(1)), bytesOf(expected.records[0]));
    EXPECT_EQ(bytesOf(w->model().record(2)), bytesOf(expected.records[1]));
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(w->model().rowCount(), 1) << "an import is one step to undo";
}

// The notes of a line come before its question when the reading found them first (a picture)
// and after it when they are counted to the end (titles, markup marks).
TEST_F(Workspace, TheImportPreviewKeepsTheOrderOfTheReadingWithinALine)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    folder.write(QStringLiteral("bank.txt"),
                 QByteArray("::Т:: [html]Столица?<img src=\"map.png\"> {=Москва ~Тверь}\n\n"
                            "::Т2:: Два плюс два? {=4 ~5}\n"));
    auto w = openWindow();
    QStringList shown;
    OnDialog<teacher::ImportDialog> cancel([](teacher::ImportDialog* d) { return d->finished(); },
                                           [&](teacher::ImportDialog* d) {
                                               shown = previewRows(d);
                                               click(d, "importCancel");
                                           });
    w->importFrom(folder.file(QStringLiteral("bank.txt")));
    ASSERT_TRUE(cancel.done());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("1|заметка|картинка отброшена: map.png"),
                           QStringLiteral("1|вопрос 1|Столица?"),
                           QStringLiteral("1|заметка|названия вопросов «::…::» отброшены: 2, первое здесь"),
                           QStringLiteral("1|заметка|пометки формата [html], [markdown]… отброшены (HTML и "
                                          "Markdown переведены в текст): 1, первое здесь"),
                           QStringLiteral("3|вопрос 2|Два плюс два?")}));
    // Cancelling after a full preview leaves the model with its one question: the preview by
    // itself adds nothing.
    EXPECT_EQ(w->model().rowCount(), 1);
}

TEST_F(Workspace, ExportsReadBackAndACopyComesBackAsOneStep)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    auto w = openWindow();
    // Each round writes the same out.txt again, so the three records read back must come from the
    // form just exported. The importer is not told the form and has to recognise it from the
    // bytes.
    for (const auto form : {TeacherWindow::ExportForm::Native, TeacherWindow::ExportForm::Aiken,
                            TeacherWindow::ExportForm::Gift}) {
        const QString out = folder.file(QStringLiteral("out.txt"));
        ASSERT_TRUE(w->exportTo(out, form));
        const auto back = questions::formats::importBytes(folder.read(QStringLiteral("out.txt")));
        EXPECT_FALSE(back.hasErrors());
        EXPECT_EQ(back.records.size(), 3u);
    }
    selectRow(w.get(), 0);
    trigger(w.get(), "actionDelete");
    // The deletion has to be saved to leave a copy behind: this save sets the three-question file
    // aside as the copy restored below.
    trigger(w.get(), "actionSave");
    ASSERT_EQ(w->model().rowCount(), 2);
    OnDialog<teacher::BackupsDialog> restore([](teacher::BackupsDialog*) { return true; },
                                             [](teacher::BackupsDialog* d) {
                                                 control<QTableWidget>(d, "backups")->selectRow(0);
                                                 click(d, "restoreBackup");
                                             });
    trigger(w.get(), "actionBackups");
    ASSERT_TRUE(restore.done());
    EXPECT_EQ(w->model().rowCount(), 3) << "copy 1 holds the three questions";
    // Restoring changes the window and not yet the file, so it counts as an unsaved edit, and one
    // undo returns to the two questions.
    EXPECT_TRUE(w->isWindowModified());
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(w->model().rowCount(), 2);
}

TEST_F(Workspace, OnADeskWhereAnyoneMayWriteTheInstallationsPasswordIsAsked)
{
    TempSettings settings;
    // Stored before a window opens, because the password is asked for while the window is being
    // opened.
    passwords::storePassword(settings.file(), QStringLiteral("липа-дуб"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    // Mode 0666 lets any user write the file, so the file's own permissions cannot tell a teacher
    // from a pupil and the password has to.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const struct
    {
        const char* typed; // nullptr: the teacher chooses the view
        bool mayEdit;
    } cases[] = {{nullptr, false}, {"липа-дуб", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // openWindow() blocks on the password dialog, so the answer has to be waiting before the
        // window is made.
        OnDialog<QInputDialog> answer([](QInputDialog*) { return true; },
                                      [&](QInputDialog* d) {
                                          if (!c.typed) {
                                              d->reject();
                                              return;
                                          }
                                          d->setTextValue(QString::fromUtf8(c.typed));
                                          d->accept();
                                      });
        auto w = openWindow();
        EXPECT_TRUE(answer.done());
        // The two checks are opposites: either saving is possible and no banner shows, or the
        // banner shows and saving is off.
        EXPECT_EQ(control<QAction>(w.get(), "actionSave")->isEnabled(), c.mayEdit);
        EXPECT_EQ(control<QLabel>(w.get(), "accessBanner")->isVisible(), !c.mayEdit);
    }
}

// The texts a quiz window shows for its first question, label by label.
QStringList shownTexts(TAnsForm* f)
{
    // Twelve label texts and then "on" or "off" for each of the five answer buttons: 17 strings,
    // so one comparison of lists covers both what is written and what can be pressed.
    QStringList t;
    for (TLabel* l : {f->Label1, f->Label2, f->Label3, f->Label4, f->Label5, f->Label6, f->Label7, f->Label8,
                      f->Label9, f->Label10, f->Label11, f->Label12})
        t << l->text();
    for (TButton* b : {f->Button2, f->Button3, f->Button4, f->Button5, f->Button6})
        t << (b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    return t;
}

TEST_F(Workspace, ThePreviewIsTheQuizWindowsOwnDrawingOfTheQuestionAndNamesWhatItCuts)
{
    // Seventy wide letters fill the field to its limit and run past the quiz window's width, and
    // the empty answer between two others has to keep its place in the preview.
    const TQuestionRec wide = question({QString(70, u'Ш'), QStringLiteral("вторая")},
                                       {QStringLiteral("да"), QString(), QStringLiteral("нет")}, 3);
    folder.write(QStringLiteral("tovi.rec"), bytesOf(wide) + numberedQuestions(1));
    // The quiz window over the file itself, as a pupil opens it.
    TAnsForm pupils;
    pupils.showForm();
    pupils.Button1Click();
    // Taken from a real quiz window before the teacher's window exists, so the expected texts owe
    // nothing to the preview.
    const QStringList expected = shownTexts(&pupils);
    pupils.hide();

    auto w = openWindow();
    selectRow(w.get(), 0);
    auto* preview = control<teacher::QuizPreview>(w.get(), "quizPreview");
    ASSERT_NE(preview->quizWindow(), nullptr);
    EXPECT_EQ(shownTexts(preview->quizWindow()), expected);
    // With this attribute Qt treats the widget as shown, so it is laid out and can be drawn, but
    // puts no window on the screen. tryWindow() uses the same attribute to tell the preview's quiz
    // window from a real one.
    EXPECT_TRUE(preview->quizWindow()->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_TRUE(!preview->quizWindow()->windowHandle() || !preview->quizWindow()->windowHandle()->isExposed())
        << "drawn off the screen";
    EXPECT_TRUE(
        textOf(w.get(), "previewWarning").startsWith(QStringLiteral("Не помещается в окне опроса: строка 1")))
        << textOf(w.get(), "previewWarning").toStdString();
    EXPECT_FALSE(control<QLabel>(w.get(), "previewPicture")->pixmap().isNull());

    // An edit shows at once, before any save.
    auto* line2 = control<QLineEdit>(w.get(), "line2");
    line2->setFocus();
    line2->end(false);
    typeText(line2, QStringLiteral("!"));
    EXPECT_EQ(preview->quizWindow()->Label2->text(), QStringLiteral("вторая!"));
    selectRow(w.get(), 1);
    // The second question is short, so the warning must go away with the selection and not linger
    // from the row before.
    EXPECT_TRUE(textOf(w.get(), "previewWarning").isEmpty());
}

TEST_F(Workspace, TryingTheTestOutShowsTheEditedTestAsAPupilMeetsItAndRecordsNothing)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    auto w = openWindow();
    selectRow(w.get(), 0);
    auto* line1 = control<QLineEdit>(w.get(), "line1");
    line1->setFocus();
    // With the whole text selected, the typing replaces it.
    line1->selectAll();
    typeText(line1, QStringLiteral("Не сохранён"));
    trigger(w.get(), "actionTry");
    TAnsForm* quiz = nullptr;
    // The preview keeps a quiz window of its own, of the same class, so the class and visibility
    // are not enough: the one drawn off the screen has to be passed over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TAnsForm*>(top);
            f && f->isVisible() && !f->testAttribute(Qt::WA_DontShowOnScreen))
            quiz = f;
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->windowTitle(), QStringLiteral("Answers"));
    click(quiz, "Button1");
    EXPECT_EQ(quiz->Label1->text(), QStringLiteral("Не сохранён"));
    click(quiz, "Button2"); // "a", the right answer
    click(quiz, "Button1");
    EXPECT_EQ(quiz->Label1->text(), QStringLiteral("Вопрос 2"));
    // Button2 stands for the first answer, so Button3 gives the second one, which is wrong here.
    // The next press of Button1 finds no question left and shows the totals.
    click(quiz, "Button3");
    click(quiz, "Button1");
    EXPECT_EQ(quiz->Label11->text(), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2)) << "the file is not touched";
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/velt/results.sqlite"))));
    quiz->close();
}

TEST_F(Workspace, WhoMayOnlyReadGetsAViewSayingWhy)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    // Others may enter the folder and list it but not write in it, and the file's mode 0644 gives
    // them reading only. The child needs the first to reach the file at all.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Dropping privileges cannot be taken back, so it happens in a child process. A failed EXPECT
    // there would not reach this process; each check returns a number of its own instead, and the
    // exit code names the one that failed.
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 1;
        // The user the child becomes cannot count on writing in the test's folder, so the settings
        // path leads nowhere and the window has to open without it.
        qputenv("XDG_CONFIG_HOME", "/nonexistent");
        TeacherWindow w(path);
        w.show();
        // isVisibleTo() asks whether the banner would show with its window, so the check does not
        // wait for the window to reach the screen.
        if (!control<QLabel>(&w, "accessBanner")->isVisibleTo(&w) ||
            !textOf(&w, "accessBanner").startsWith(QStringLiteral("Только просмотр")))
            return 2;
        for (const char* a : {"actionSave", "actionAdd", "actionInsert", "actionDelete", "actionUp",
                              "actionDown", "actionDuplicate", "actionUndo", "actionExamOptions"})
            if (control<QAction>(&w, a)->isEnabled())
                return 3;
        // The field is read-only and still shows its text: a reader can look at each question,
        // just not change it.
        if (control<QLineEdit>(&w, "line1")->text() != QStringLiteral("Вопрос 1") ||
            !control<QLineEdit>(&w, "line1")->isReadOnly())
            return 4;
        // The model must refuse the write itself. Read-only widgets alone would still leave other
        // ways to it open, such as editing in the table.
        if (w.model().setData(w.model().index(0, 1), QStringLiteral("x"), Qt::EditRole))
            return 5;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2));
}

// The quiz window "Попробовать" opened.
TAnsForm* tryWindow()
{
    // Returns null when no such window is open, so callers assert the result before using it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TAnsForm*>(top);
            f && f->isVisible() && !f->testAttribute(Qt::WA_DontShowOnScreen))
            return f;
    return nullptr;
}

// Sets the exam options dialog's fields (a negative value: left as it is) and accepts it.
struct OptionsTyped
{
    // Zero is a real value here, such as the first entry of the shuffle list or a draw of 0, so
    // "leave it" needs a negative one.
    int shuffle = -1, draw = -1, time = -1;
};
// The caller keeps the result alive while it opens the dialog, then asks done(). It is held by
// pointer because the timer's callback keeps the object's address, which must not change.
std::unique_ptr<OnDialog<teacher::ExamOptionsDialog>> setOptionsInDialog(OptionsTyped typed)
{
    return std::make_unique<OnDialog<teacher::ExamOptionsDialog>>(
        [](teacher::ExamOptionsDialog*) { return true; },
        [typed](teacher::ExamOptionsDialog* d) {
            if (typed.shuffle >= 0)
                control<QComboBox>(d, "shuffle")->setCurrentIndex(typed.shuffle);
            if (typed.draw >= 0)
                control<QSpinBox>(d, "draw")->setValue(typed.draw);
            if (typed.time >= 0)
                control<QSpinBox>(d, "time")->setValue(typed.time);
            click(d, "examOptionsOk");
        });
}

TEST_F(Workspace, TheExamOptionsDialogIsSavedBesideTheTestKeepingWhatItDoesNotShow)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    // The seed and the [notes] section have no field in the dialog; they are here to see that a
    // save carries them over.
    const QByteArray old = "[exam]\nseed=7\nshuffle=questions\n[notes]\nby=Иванова\n";
    folder.write(QStringLiteral("tovi.rec.exam.ini"), old);
    auto w = openWindow();
    {
        auto dialog = setOptionsInDialog({2, 2, 15}); // answers, two of the three, a quarter of an hour
        // The keyboard shortcut opens the dialog here, where the other tests trigger the action;
        // keyClick returns after the dialog has closed.
        QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(dialog->done());
    }
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")), old) << "nothing written before saving";
    // Options share the undo history with the questions. Undoing brings back what the file said:
    // questions shuffled, and a draw of 0 because the file has no such key.
    trigger(w.get(), "actionUndo");
    EXPECT_TRUE(w->examOptions().shuffleQuestions);
    EXPECT_EQ(w->examOptions().draw, 0);
    trigger(w.get(), "actionRedo");
    trigger(w.get(), "actionSave");
    EXPECT_FALSE(w->isWindowModified());
    // The dialog's three keys come first in their section, then the seed it does not show, and the
    // other section follows with its text unchanged.
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")),
              QByteArray("[exam]\nshuffle=answers\ndraw=2\ntime=15\nseed=7\n\n[notes]\nby=Иванова\n"));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini.1")), old);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(3));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tovi.rec.1"))))
        << "the options alone changed: the test and its copies stay as they were";
}

TEST_F(Workspace, TryingTheTestOutFollowsItsExamOptionsUnsavedOnesIncluded)
{
    std::vector<TQuestionRec> records;
    // Each answer carries its question's number and a letter, as in "2б", so it can be recognised
    // wherever the shuffle puts it. The second one is right in all three.
    for (int k = 1; k <= 3; ++k)
        records.push_back(question({QStringLiteral("Вопрос %1").arg(k)},
                                   {QStringLiteral("%1а").arg(k), QStringLiteral("%1б").arg(k),
                                    QStringLiteral("%1в").arg(k), QStringLiteral("%1г").arg(k)},
                                   2));
    QByteArray bytes;
    for (const TQuestionRec& r : records)
        bytes += bytesOf(r);
    folder.write(QStringLiteral("tovi.rec"), bytes);
    // A seed of this test's own: its generator starts afresh in this process.
    const QByteArray ini = "[exam]\nseed=2026122201\n";
    folder.write(QStringLiteral("tovi.rec.exam.ini"), ini);
    auto w = openWindow();
    {
        // Answers shuffled and two of the three questions drawn; the time is left as it is. The
        // options stay unsaved, and the quiz opened below has to follow them all the same.
        auto dialog = setOptionsInDialog({2, 2, -1});
        trigger(w.get(), "actionExamOptions");
        ASSERT_TRUE(dialog->done());
    }
    exam::ExamOptions set;
    set.shuffleAnswers = true;
    set.draw = 2;
    const quint64 seed = 2026122201;
    // The generator is fed the seed as two 32-bit words, low one first. 2026122201 is below 2^32,
    // so the high word is 0, but it still has to be passed: a seed sequence of another length
    // gives other numbers.
    const quint32 words[2] = {static_cast<quint32>(seed), static_cast<quint32>(seed >> 32)};
    QRandomGenerator same(words);
    // Built from the same records, options and seed as the window has, so it predicts which
    // questions come, in what order and with which answers where.
    const exam::AttemptPlan plan = exam::AttemptPlan::make(records, set, same);
    // The arrangement without a shuffle: four answers in their own places and -1 for the fifth,
    // which these questions do not have.
    const std::array<std::int8_t, kAnswerCount> asInTheFile{0, 1, 2, 3, -1};
    ASSERT_TRUE(std::any_of(plan.questions().begin(), plan.questions().end(),
                            [&](const exam::PlannedQuestion& q) { return q.answerAt != asInTheFile; }))
        << "the seed leaves every answer in its place: choose another";

    trigger(w.get(), "actionTry");
    TAnsForm* quiz = tryWindow();
    ASSERT_NE(quiz, nullptr);
    for (const exam::PlannedQuestion& q : plan.questions()) {
        click(quiz, "Button1");
        // The plan refers to a question by its index in `records`; shown() gives that record with
        // its answers rearranged as planned.
        const TQuestionRec shown = exam::AttemptPlan::shown(records[static_cast<size_t>(q.record)], q);
        EXPECT_EQ(quiz->Label1->text(), storedText(shown.QuestionLine1));
        const QStringList answers{quiz->Label5->text(), quiz->Label6->text(), quiz->Label7->text(),
                                  quiz->Label8->text(), quiz->Label9->text()};
        QStringList expected;
        for (int i = 0; i < kAnswerCount; ++i)
            expected << storedText(shown.answer(i));
        EXPECT_EQ(answers, expected);
        // The record's second answer, wherever it stands now, is the right one.
        const int place = static_cast<int>(answers.indexOf(QStringLiteral("%1б").arg(q.record + 1)));
        // indexOf() gives -1 when the answer is not on the window, and that would turn into a
        // wrong button's name in the next step.
        ASSERT_GE(place, 0);
        // Places count from 0 and the answer buttons start at Button2, so an answer in place 3 is
        // given with Button5.
        click(quiz, QByteArray("Button" + QByteArray::number(place + 2)).constData());
        EXPECT_EQ(quiz->Label10->text(), QStringLiteral(" Правильно "));
    }
    // Both drawn questions are answered, so this press brings the totals, and they count the 2
    // drawn and not the 3 in the file.
    click(quiz, "Button1");
    EXPECT_EQ(quiz->Label11->text(), QStringLiteral("Всего вопросов: 2"));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")), ini) << "tried, not saved";
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/velt/results.sqlite"))));
    quiz->close();
}

TEST_F(Workspace, AnOptionTheInstallationFixesIsShownFixedAndWinsWhenTried)
{
    TempSettings settings;
    // QFile::open() creates a file but not its folder, so the folder has to be there first.
    QDir().mkpath(QFileInfo(settings.file()).absolutePath());
    QFile ini(settings.file());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[exam]\ndraw=1\n");
    // Closing flushes the text to the disk before the window reads the settings.
    ini.close();
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    auto w = openWindow();
    // Each variable starts at the opposite of what is expected, or at an impossible value, so a
    // dialog that was never looked at cannot pass the checks.
    bool drawOn = true, shuffleOn = false, shuffleFixed = true;
    int drawShown = -1;
    QString why;
    OnDialog<teacher::ExamOptionsDialog> look([](teacher::ExamOptionsDialog*) { return true; },
                                              [&](teacher::ExamOptionsDialog* d) {
                                                  drawOn = control<QSpinBox>(d, "draw")->isEnabled();
                                                  drawShown = control<QSpinBox>(d, "draw")->value();
                                                  why = textOf(d, "drawFixed");
                                                  shuffleOn = control<QComboBox>(d, "shuffle")->isEnabled();
                                                  // The pointer turns into a bool: the note exists
                                                  // only beside a fixed option, and shuffle is not
                                                  // fixed, so none should be found.
                                                  shuffleFixed =
                                                      d->findChild<QLabel*>(QStringLiteral("shuffleFixed"));
                                                  control<QComboBox>(d, "shuffle")->setCurrentIndex(1);
                                                  click(d, "examOptionsOk");
                                              });
    trigger(w.get(), "actionExamOptions");
    ASSERT_TRUE(look.done());
    EXPECT_FALSE(drawOn);
    EXPECT_EQ(drawShown, 1);
    EXPECT_TRUE(why.startsWith(QStringLiteral("Задано настройками компьютера"))) << why.toStdString();
    EXPECT_TRUE(why.contains(settings.file()));
    EXPECT_TRUE(shuffleOn);
    EXPECT_FALSE(shuffleFixed);

    trigger(w.get(), "actionTry");
    TAnsForm* quiz = tryWindow();
    ASSERT_NE(quiz, nullptr);
    // One question is shown and answered, and the next press already gives the totals: the
    // installation's draw of 1 overrides the test's own 0, which would ask all three.
    click(quiz, "Button1");
    click(quiz, "Button2");
    click(quiz, "Button1");
    EXPECT_EQ(quiz->Label11->text(), QStringLiteral("Всего вопросов: 1"));
    quiz->close();
    trigger(w.get(), "actionSave");
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.exam.ini")),
              QByteArray("[exam]\nshuffle=questions\ndraw=0\ntime=0\n"))
        << "the teacher's own value stays for when the installation lifts its key";
}

} // namespace
