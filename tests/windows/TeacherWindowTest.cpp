// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's workspace as a teacher drives it: a question corrected, undone and redone, rows
// moved and deleted, the test saved to exactly the records shown, the old test kept; what a field
// cannot hold never typed; a newer test on disk never overwritten; a view for who may not write.

#include "windows/teacher/TeacherWindow.h"
#include "core/passwords/PasswordCheck.h"
#include "core/questions/QuestionTable.h"
#include "core/questions/formats/Conversion.h"
#include "support/ChildProcess.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/TempFolder.h"
#include "support/Ui.h"
#include "windows/quiz/Ans.h"
#include "windows/teacher/BackupsDialog.h"
#include "windows/teacher/ImportDialog.h"
#include "windows/teacher/QuizPreview.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using teacher::TeacherWindow;

// Answers the next message box by the button named `button`, and keeps what it said.
class Answer
{
public:
    explicit Answer(QString button) : m_button(std::move(button))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen = box->objectName();
            text = box->text();
            if (auto* b = box->findChild<QPushButton*>(m_button))
                b->click();
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(u'&') == m_button)
                        b->click();
        });
        m_timer.start();
    }
    QString seen, text;

private:
    QString m_button;
    QTimer m_timer;
};

class Workspace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window keeps its geometry in the user's own settings: here, the test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.file(QStringLiteral("data"))));
        path = folder.file(QStringLiteral("tovi.rec"));
    }
    std::unique_ptr<TeacherWindow> openWindow()
    {
        auto w = std::make_unique<TeacherWindow>(path);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    static void trigger(QWidget* w, const char* action) { control<QAction>(w, action)->trigger(); }
    static void selectRow(TeacherWindow* w, int row)
    {
        auto* view = control<QTableView>(w, "questions");
        view->selectionModel()->clearSelection();
        view->selectRow(row);
    }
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
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    auto w = openWindow();
    EXPECT_EQ(w->model().rowCount(), 3);
    EXPECT_FALSE(control<QLabel>(w.get(), "accessBanner")->isVisible());

    selectRow(w.get(), 1);
    auto* line1 = control<QLineEdit>(w.get(), "line1");
    EXPECT_EQ(line1->text(), QStringLiteral("Вопрос 2"));
    line1->setFocus();
    line1->end(false);
    typeText(line1, QStringLiteral(" исправлен"));
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2 исправлен"));
    EXPECT_EQ(textOf(w.get(), "line1Count"), QStringLiteral("18/70"));
    EXPECT_TRUE(w->isWindowModified());
    trigger(w.get(), "actionUndo"); // the whole typing is one step
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2"));
    EXPECT_EQ(line1->text(), QStringLiteral("Вопрос 2"));
    EXPECT_FALSE(w->isWindowModified());
    trigger(w.get(), "actionRedo");
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 2 исправлен"));

    selectRow(w.get(), 2);
    trigger(w.get(), "actionUp");
    EXPECT_EQ(first(w.get(), 1), QStringLiteral("Вопрос 3"));
    EXPECT_EQ(first(w.get(), 2), QStringLiteral("Вопрос 2 исправлен"));
    // Two rows at once, down past the third, then back.
    auto* view = control<QTableView>(w.get(), "questions");
    view->selectionModel()->select(QItemSelection(w->model().index(0, 0), w->model().index(1, 9)),
                                   QItemSelectionModel::ClearAndSelect);
    trigger(w.get(), "actionDown");
    EXPECT_EQ(first(w.get(), 0), QStringLiteral("Вопрос 2 исправлен"));
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(first(w.get(), 0), QStringLiteral("Вопрос 1"));

    selectRow(w.get(), 0);
    trigger(w.get(), "actionDelete");
    ASSERT_EQ(w->model().rowCount(), 2);
    trigger(w.get(), "actionSave");
    EXPECT_FALSE(w->isWindowModified());

    const QByteArray third = original.mid(2 * kRecordSize, kRecordSize);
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
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(Workspace, AFieldTakesSeventyCharactersOfWhatTheFileCanHold)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    auto w = openWindow();
    auto* line2 = control<QLineEdit>(w.get(), "line2");
    line2->setFocus();
    typeText(line2, QString(71, u'ж'));
    EXPECT_EQ(line2->text(), QString(70, u'ж'));
    EXPECT_EQ(textOf(w.get(), "line2Count"), QStringLiteral("70/70"));
    auto* answer = control<QLineEdit>(w.get(), "answer1");
    answer->setFocus();
    answer->end(false);
    typeText(answer, QStringLiteral("λ!"));
    EXPECT_EQ(answer->text(), QStringLiteral("a!")) << "a letter windows-1251 lacks is not typed";
}

TEST_F(Workspace, ATestChangedOnDiskIsNeverOverwritten)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    auto w = openWindow();
    selectRow(w.get(), 0);
    trigger(w.get(), "actionDelete");
    // Another teacher saves meanwhile.
    QTest::qWait(20);
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(4));
    {
        Answer cancel(QStringLiteral("cancel"));
        trigger(w.get(), "actionSave");
        EXPECT_EQ(cancel.seen, QStringLiteral("changedOnDisk"));
    }
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(4));
    EXPECT_TRUE(w->isWindowModified());
    {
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
        Answer cancel(QStringLiteral("Отмена"));
        EXPECT_FALSE(w->close());
        EXPECT_EQ(cancel.seen, QStringLiteral("unsaved"));
    }
    EXPECT_TRUE(w->isVisible());
    {
        Answer save(QStringLiteral("Сохранить"));
        EXPECT_TRUE(w->close());
    }
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")).size(), 3 * kRecordSize);
}

// Does `act` on the next modal dialog of type D once `ready` says so, from inside its event loop.
template <typename D> class OnDialog
{
public:
    OnDialog(std::function<bool(D*)> ready, std::function<void(D*)> act) : m_ready(ready), m_act(act)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || m_done || !m_ready(d))
                return;
            m_done = true;
            m_act(d);
        });
        m_timer.start();
    }
    bool done() const { return m_done; }

private:
    std::function<bool(D*)> m_ready;
    std::function<void(D*)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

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
    OnDialog<teacher::ImportDialog> add([](teacher::ImportDialog* d) { return d->finished(); },
                                        [&](teacher::ImportDialog* d) {
                                            auto* preview = control<QTableWidget>(d, "importPreview");
                                            for (int r = 0; r < preview->rowCount(); ++r)
                                                shown << preview->item(r, 0)->text() + u'|' +
                                                             preview->item(r, 1)->text() + u'|' +
                                                             preview->item(r, 2)->text();
                                            click(d, "importAdd");
                                        });
    w->importFrom(folder.file(QStringLiteral("bank.txt")));
    ASSERT_TRUE(add.done());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("1|вопрос 1|Столица?"),
                           QStringLiteral("8|ошибка|правильный ответ «Z» — не буква и не номер от 1 до 5"),
                           QStringLiteral("10|вопрос 2|Два плюс два?")}));
    questions::formats::ImportOptions skipBad;
    skipBad.skipBad = true;
    const questions::formats::ImportResult expected = questions::formats::importBytes(text, skipBad);
    ASSERT_EQ(w->model().rowCount(), 3);
    EXPECT_EQ(bytesOf(w->model().record(1)), bytesOf(expected.records[0]));
    EXPECT_EQ(bytesOf(w->model().record(2)), bytesOf(expected.records[1]));
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(w->model().rowCount(), 1) << "an import is one step to undo";
}

TEST_F(Workspace, ExportsReadBackAndACopyComesBackAsOneStep)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(3));
    auto w = openWindow();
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
    EXPECT_TRUE(w->isWindowModified());
    trigger(w.get(), "actionUndo");
    EXPECT_EQ(w->model().rowCount(), 2);
}

TEST_F(Workspace, OnADeskWhereAnyoneMayWriteTheInstallationsPasswordIsAsked)
{
    TempSettings settings;
    passwords::storePassword(settings.file(), QStringLiteral("липа-дуб"));
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(1));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const struct
    {
        const char* typed; // nullptr: the teacher chooses the view
        bool mayEdit;
    } cases[] = {{nullptr, false}, {"липа-дуб", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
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
        EXPECT_EQ(control<QAction>(w.get(), "actionSave")->isEnabled(), c.mayEdit);
        EXPECT_EQ(control<QLabel>(w.get(), "accessBanner")->isVisible(), !c.mayEdit);
    }
}

// The texts a quiz window shows for its first question, label by label.
QStringList shownTexts(TAnsForm* f)
{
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
    const TQuestionRec wide = question({QString(70, u'Ш'), QStringLiteral("вторая")},
                                       {QStringLiteral("да"), QString(), QStringLiteral("нет")}, 3);
    folder.write(QStringLiteral("tovi.rec"), bytesOf(wide) + numberedQuestions(1));
    // The quiz window over the file itself, as a pupil opens it.
    TAnsForm pupils;
    pupils.showForm();
    pupils.Button1Click();
    const QStringList expected = shownTexts(&pupils);
    pupils.hide();

    auto w = openWindow();
    selectRow(w.get(), 0);
    auto* preview = control<teacher::QuizPreview>(w.get(), "quizPreview");
    ASSERT_NE(preview->quizWindow(), nullptr);
    EXPECT_EQ(shownTexts(preview->quizWindow()), expected);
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
    EXPECT_TRUE(textOf(w.get(), "previewWarning").isEmpty());
}

TEST_F(Workspace, TryingTheTestOutShowsTheEditedTestAsAPupilMeetsItAndRecordsNothing)
{
    folder.write(QStringLiteral("tovi.rec"), numberedQuestions(2));
    auto w = openWindow();
    selectRow(w.get(), 0);
    auto* line1 = control<QLineEdit>(w.get(), "line1");
    line1->setFocus();
    line1->selectAll();
    typeText(line1, QStringLiteral("Не сохранён"));
    trigger(w.get(), "actionTry");
    TAnsForm* quiz = nullptr;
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
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 1;
        qputenv("XDG_CONFIG_HOME", "/nonexistent");
        TeacherWindow w(path);
        w.show();
        if (!control<QLabel>(&w, "accessBanner")->isVisibleTo(&w) ||
            !textOf(&w, "accessBanner").startsWith(QStringLiteral("Только просмотр")))
            return 2;
        for (const char* a : {"actionSave", "actionAdd", "actionInsert", "actionDelete", "actionUp",
                              "actionDown", "actionDuplicate", "actionUndo"})
            if (control<QAction>(&w, a)->isEnabled())
                return 3;
        if (control<QLineEdit>(&w, "line1")->text() != QStringLiteral("Вопрос 1") ||
            !control<QLineEdit>(&w, "line1")->isReadOnly())
            return 4;
        if (w.model().setData(w.model().index(0, 1), QStringLiteral("x"), Qt::EditRole))
            return 5;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec")), numberedQuestions(2));
}

} // namespace
