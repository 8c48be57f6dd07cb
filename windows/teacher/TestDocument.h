// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test the workspace edits: its file, its questions and exam options as they stand here,
// what this account may do with it, and the undo stack every edit goes through, clean when
// what is here is what was saved. It opens and saves; the window asks and tells. The writing
// itself is questions::saveTable (core/questions/TestSaving.h): a copy of the old test kept,
// a change on disk found before anything is overwritten.

#include "core/exam/ExamPlan.h"
#include "core/questions/FileStamp.h"
#include "core/questions/QuestionTable.h"
#include "core/questions/TestAccess.h"

#include <QObject>
#include <QUndoStack>

namespace teacher {

class TestDocument : public QObject
{
    Q_OBJECT
public:
    // `path` need not exist yet: a new test is saved there.
    explicit TestDocument(QString path, QObject* parent = nullptr);

    // Reads the test and its exam options anew, every edit dropped. Returns what the teacher
    // should know of the file read (a part of a record at its end), empty when nothing; a test
    // that cannot be read leaves access() at None, saying why.
    QString open();
    // A view only from now on, for `why`.
    void viewOnly(const QString& why);

    enum class Saved
    {
        Test,        // and the options, when they changed
        OptionsOnly, // they alone changed: the test and its copies are left as they are
    };
    // Writes what changed and marks it saved. Fails with questions::ChangedOnDisk, or another
    // Exception, the edits still unsaved.
    Saved save();
    // Writes the test as it stands here to `path`; this document's file and state stay as they are.
    void saveCopy(const QString& path) const;

    const QString& path() const { return m_path; }
    const questions::TestAccess& access() const { return m_access; }
    bool mayRead() const { return m_access.level != questions::TestAccess::None; }
    bool mayWrite() const { return m_access.level == questions::TestAccess::Write; }
    questions::QuestionTable& table() { return m_table; }
    const questions::QuestionTable& table() const { return m_table; }
    QUndoStack& undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    // The test's exam options as set here, saved with the test.
    const exam::ExamOptions& examOptions() const { return m_options; }
    // An undoable step, as any edit of the test.
    void setExamOptions(const exam::ExamOptions& options);

private:
    bool testAsSaved() const;

    QString m_path;
    questions::QuestionTable m_table;
    questions::FileStamp m_stamp;
    questions::TestAccess m_access;
    QUndoStack m_undo;
    exam::ExamOptions m_options;      // as set here
    exam::ExamOptions m_savedOptions; // as the options file holds them
};

} // namespace teacher
