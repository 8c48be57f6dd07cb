// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The teacher's workspace ("Учительская"): the class's test as a table of questions with a form
// beside it; every change undoable; saved safely (the replacing writer, a backup kept, a change
// on disk found before anything is overwritten). An account that may not write the test gets a
// view with every editing action off and a line saying why.

#include "core/exam/ExamPlan.h"
#include "core/questions/QuestionTable.h"
#include "core/questions/TestAccess.h"
#include "windows/teacher/QuestionForm.h"
#include "windows/teacher/QuestionModel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSplitter>
#include <QTableView>
#include <QUndoStack>
#include <memory>

class TAnsForm;

namespace teacher {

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
    bool isModified() const { return !m_undo.isClean(); }
    const QString& path() const { return m_path; }
    QuestionModel& model() { return m_model; }
    QUndoStack& undoStack() { return m_undo; }
    // The test's exam options as set here, saved with the test.
    const exam::ExamOptions& examOptions() const { return m_options; }
    void setExamOptions(const exam::ExamOptions& options);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void open();
    void buildActions();
    void askPassword();
    void updateActions();
    void updateTitle();
    std::vector<int> selectedRows() const;
    void selectRows(int first, int count);
    void addQuestion(bool atEnd);
    void duplicateQuestions();
    void deleteQuestions();
    void moveQuestions(int step);
    void findNext();
    void tryOut();
    void editExamOptions();
    bool testAsSaved() const;
    void importText();
    void exportText();
    void showBackups();
    void changedOnDisk();
    bool saveCopy();
    void report(const QString& text);

    QString m_path;
    questions::QuestionTable m_table;
    questions::FileStamp m_stamp;
    questions::TestAccess m_access;
    bool m_passwordGiven = false;
    QUndoStack m_undo;
    QuestionModel m_model;
    QLabel* m_banner;
    QTableView* m_view;
    QuestionForm* m_form;
    QSplitter* m_splitter;
    QLineEdit* m_find;
    QAction *m_save, *m_undoAction, *m_redoAction, *m_add, *m_insert, *m_duplicate, *m_delete, *m_up, *m_down,
        *m_findAction, *m_findNext, *m_close, *m_import, *m_export, *m_backups, *m_try, *m_examOptions;
    exam::ExamOptions m_options;      // as set here
    exam::ExamOptions m_savedOptions; // as the options file holds them
    std::unique_ptr<TAnsForm> m_tryWindow;
};

} // namespace teacher
