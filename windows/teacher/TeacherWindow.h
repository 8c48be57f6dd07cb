// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The teacher's workspace ("Учительская"): the class's test as a table of questions with a form
// beside it, and its Results page; every change undoable; saved safely. The window lays them out
// and holds the dialogs; the test, its opening and saving, is the TestDocument; the commands,
// menus and tool bar are WorkspaceActions; the edits of the rows chosen, QuestionsView. An account
// that may not write the test gets a view with every editing action off and a line saying why.

#include "core/exam/ExamPlan.h"
#include "windows/teacher/QuestionForm.h"
#include "windows/teacher/QuestionModel.h"
#include "windows/teacher/QuestionsView.h"
#include "windows/teacher/TestDocument.h"

#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <memory>

class TAnsForm;

namespace teacher {

class WorkspaceActions;

class TeacherWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Opens `path` (it need not exist yet: a new test is saved there).
    explicit TeacherWindow(const QString& path, QWidget* parent = nullptr);
    ~TeacherWindow() override;

    bool save();
    // What the dialogs lead to, also for the tests: a text read into the preview, and the test
    // written as text.
    void importFrom(const QString& textPath);
    enum class ExportForm
    {
        Native,
        Aiken,
        Gift
    };
    bool exportTo(const QString& path, ExportForm form);
    bool isModified() const { return m_document.isModified(); }
    const QString& path() const { return m_document.path(); }
    QuestionModel& model() { return m_model; }
    // The test's exam options as set here, saved with the test.
    const exam::ExamOptions& examOptions() const { return m_document.examOptions(); }
    void setExamOptions(const exam::ExamOptions& options);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void open();
    void connectActions();
    void updateActions();
    void updateTitle();
    void addQuestion(bool atEnd);
    void findNext();
    void tryOut();
    void editExamOptions();
    void importText();
    void exportText();
    void showBackups();
    void changedOnDisk();
    bool saveCopy();
    void report(const QString& text);

    TestDocument m_document;
    bool m_passwordGiven = false;
    QuestionModel m_model;
    QLabel* m_banner;
    QuestionsView* m_view;
    QuestionForm* m_form;
    QSplitter* m_splitter;
    WorkspaceActions* m_actions;
    std::unique_ptr<TAnsForm> m_tryWindow;
};

} // namespace teacher
