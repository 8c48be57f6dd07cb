// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole test held for editing: its records in file order, each kept packed (a test of 65,535
// questions stays a few MiB), and the identity of the file as it was read, so that a change on
// disk (another teacher, an import) is found before a save would overwrite it. Saving goes
// through the replacing writer: the writers' lock, a copy of the old test kept, owner, group and
// mode kept, never a half-written file.

#include "core/questions/QuestionRec.h"
#include "core/runtime/Failures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace questions {

// What identifies the contents of a file without reading it again: a replaced or rewritten file
// differs in one of these.
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const QString& path);

// The file changed on disk after it was opened: nothing was written.
class ChangedOnDisk : public Exception
{
public:
    explicit ChangedOnDisk(const QString& path);
};

class QuestionTable
{
public:
    QuestionTable() = default;
    explicit QuestionTable(const std::vector<TQuestionRec>& records);
    // The records of a questions file (a last part of a record is dropped and counted); fails
    // with EInOutError as the file slot would.
    static QuestionTable read(const QString& path, FileStamp* stamp = nullptr,
                              qint64* trailingBytes = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    TQuestionRec record(int row) const;
    void set(int row, const TQuestionRec& record);
    void insert(int row, const std::vector<TQuestionRec>& records);
    std::vector<TQuestionRec> take(int row, int count); // removes and returns them
    // Moves the `count` rows at `from` so that the first of them lands at `to` (an index of the
    // table without them).
    void move(int from, int count, int to);
    std::vector<TQuestionRec> records() const;
    QByteArray bytes() const; // the file's contents

private:
    std::vector<QByteArray> m_rows;
};

// Writes `table` to `path` through the replacing writer, keeping a copy of the old test first
// (core/questions/Backups.h), unless the file is no longer what `opened` says; returns the new
// file's stamp. Fails with ChangedOnDisk, ReplaceError or EInOutError, the file untouched.
FileStamp saveTable(const QString& path, const QuestionTable& table, const FileStamp& opened);

// What this account may do with a test, as the operating system decides it, and why not more.
struct TestAccess
{
    enum Level
    {
        None,     // may not read it
        ReadOnly, // may read, but not replace it
        Write,
    } level = None;
    QString why; // for None and ReadOnly, in Russian
    // Any account of the computer may change the test (a single desk, a file or folder open to
    // all): the system keeps no one out, so the workspace asks the installation's password.
    bool everyoneMayWrite = false;
};
TestAccess accessTo(const QString& path);

// What a teacher should know of one question: no right answer, the right answer empty, two
// answers alike. In Russian, for the workspace.
QStringList questionWarnings(const TQuestionRec& record);
// For each row, the first earlier row with the same question text (-1 when none).
std::vector<int> duplicateQuestions(const QuestionTable& table);

} // namespace questions
