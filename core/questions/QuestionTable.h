// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole test held for editing: its records in file order, each kept packed (a test of 65,535
// questions stays a few MiB), read with the identity of the file as it was, so that a change on
// disk (another teacher, an import) is found before a save would overwrite it. The saving is
// core/questions/TestSaving.h; what the account may do with the file, TestAccess.h.

#include "core/questions/FileStamp.h"
#include "core/questions/QuestionRec.h"
#include "core/runtime/Failures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace questions {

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

// What a teacher should know of one question: no right answer, the right answer empty, two
// answers alike. In Russian, for the workspace.
QStringList questionWarnings(const TQuestionRec& record);
// For each row, the first earlier row with the same question text (-1 when none).
std::vector<int> duplicateQuestions(const QuestionTable& table);

} // namespace questions
