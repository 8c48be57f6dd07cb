// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/TestDocument.h"

#include "core/exam/ExamOptionsFile.h"
#include "core/questions/TestSaving.h"
#include "core/runtime/Installation.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>
#include <functional>

namespace teacher {
namespace {

// A change of the exam options, undone as any edit of the test is.
class OptionsChange : public QUndoCommand
{
public:
    OptionsChange(exam::ExamOptions before, exam::ExamOptions after,
                  std::function<void(const exam::ExamOptions&)> set)
        : QUndoCommand(TestDocument::tr("параметры экзамена")), m_before(std::move(before)),
          m_after(std::move(after)), m_set(std::move(set))
    {
    }
    // QUndoStack::push() calls redo() at once, so pushing the command is also what first applies
    // the new options.
    void undo() override { m_set(m_before); }
    void redo() override { m_set(m_after); }

private:
    // Both sides are kept as whole option sets, so a step restores every option at once however
    // many of them the dialog changed.
    exam::ExamOptions m_before, m_after;
    std::function<void(const exam::ExamOptions&)> m_set;
};

} // namespace

TestDocument::TestDocument(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

QString TestDocument::open()
{
    m_access = questions::accessTo(m_path);
    m_table = questions::QuestionTable();
    m_stamp = {};
    QString problem;
    // A path with no file yet is no error: the table stays empty and the stamp stays default, and
    // the first save creates the test.
    if (mayRead() && QFileInfo::exists(m_path)) {
        try {
            qint64 trailing = 0;
            m_table = questions::QuestionTable::read(m_path, &m_stamp, &trailing);
            if (trailing > 0)
                problem =
                    tr("В конце файла %1 байт — часть записи; при сохранении её не будет.").arg(trailing);
        } catch (const Exception& e) {
            // Lowering access to None also makes mayRead() false below, so the options of an
            // unreadable test are not read either.
            m_access = {questions::TestAccess::None, tr("Тест %1 не открыть: %2").arg(m_path, e.message())};
        }
    }
    m_options = m_savedOptions = {};
    if (mayRead()) {
        m_options = exam::readTestOptions(m_path, runtime::isTestBuild());
        for (const QString& warning : m_options.warnings)
            qWarning("%s", qPrintable(warning));
        m_options.warnings.clear();
        m_savedOptions = m_options;
    }
    // An emptied stack counts as clean, so isModified() is false after opening, and no old command
    // can act on the new table.
    m_undo.clear();
    return problem;
}

void TestDocument::viewOnly(const QString& why)
{
    m_access = {questions::TestAccess::ReadOnly, why};
}

bool TestDocument::testAsSaved() const
{
    // The cheap stamp check comes first; a file missing or touched since the last read or save
    // counts as not saved, and its bytes are not compared.
    if (!(questions::stampOf(m_path) == m_stamp) || !m_stamp.exists)
        return false;
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == m_table.bytes();
}

TestDocument::Saved TestDocument::save()
{
    const bool optionsChanged = !exam::sameOptions(m_options, m_savedOptions);
    // The test is skipped only when the options changed and the file already holds the table's
    // bytes. Editing the options alone gives true and true, so testSaved is false and OptionsOnly
    // is returned; a save with nothing changed still writes the test.
    const bool testSaved = !optionsChanged || !testAsSaved();
    // An exception here leaves before setClean(), so the document stays modified. The stamp
    // returned becomes the one the next save is checked against.
    if (testSaved)
        m_stamp = questions::saveTable(m_path, m_table, m_stamp);
    if (optionsChanged) {
        // If this throws after the test was written, m_savedOptions keeps its old value, so the
        // next save sees the options as changed and tries them again.
        exam::writeTestOptions(m_path, m_options);
        m_savedOptions = m_options;
    }
    m_undo.setClean();
    return testSaved ? Saved::Test : Saved::OptionsOnly;
}

void TestDocument::saveCopy(const QString& path) const
{
    // The stamp is taken from the target as it is now, not from m_stamp, which describes this
    // document's own file.
    questions::saveTable(path, m_table, questions::stampOf(path));
}

void TestDocument::setExamOptions(const exam::ExamOptions& options)
{
    // Equal options push nothing, so confirming the dialog unchanged neither marks the test
    // modified nor drops the steps waiting for redo.
    if (exam::sameOptions(options, m_options))
        return;
    // The setter assigns m_options directly; going through setExamOptions() would push a new
    // command in the middle of an undo or redo.
    m_undo.push(new OptionsChange(m_options, options, [this](const exam::ExamOptions& o) { m_options = o; }));
}

} // namespace teacher
