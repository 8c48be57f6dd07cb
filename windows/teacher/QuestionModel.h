// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test's questions as a table for the teacher's workspace: a row a record, a column a field.
// Every change goes through the undo stack as a command, so that each can be undone and redone;
// the model reads its rows from the packed table on demand, so a test of 65,535 questions opens
// at once.

#include "core/questions/QuestionTable.h"

#include <QAbstractTableModel>
#include <QUndoStack>
#include <vector>

namespace teacher {

class QuestionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Number,
        Line1,
        Line2,
        Answer1,
        Answer5 = Answer1 + 4,
        Right,
        Warnings,
        ColumnCount
    };

    QuestionModel(questions::QuestionTable& table, QUndoStack& undo, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    questions::QuestionTable& table() { return m_table; }
    TQuestionRec record(int row) const { return m_table.record(row); }
    // What the teacher should know of a row: its own warnings and a question asked before.
    QStringList warnings(int row) const;

    // The changes, each an undoable command on the stack; `text` names it in the Edit menu.
    void changeRecord(int row, const TQuestionRec& record, const QString& text, int mergeKey = -1);
    void insertRecords(int row, const std::vector<TQuestionRec>& records, const QString& text);
    void removeRows(std::vector<int> rows);
    // Moves the rows (sorted, any gaps) one step up (-1) or down (+1), keeping their order.
    bool moveRows(std::vector<int> rows, int step);
    // The whole test replaced by `records`, as one undoable step.
    void replaceAll(const std::vector<TQuestionRec>& records, const QString& text);
    // After a reload: the model shows the table anew.
    void reset();

    // What the commands do, on the table, with the views told.
    void applyRecord(int row, const TQuestionRec& record);
    void applyInsert(int row, const std::vector<TQuestionRec>& records);
    std::vector<TQuestionRec> applyRemove(int row, int count);
    void applyMove(int from, int count, int to);

signals:
    // A command changed these rows (inserted, removed or moved rows: all).
    void recordsChanged();

private:
    void duplicatesDirty() { m_duplicatesValid = false; }
    const std::vector<int>& duplicates() const;

    questions::QuestionTable& m_table;
    QUndoStack& m_undo;
    bool m_readOnly = false;
    mutable std::vector<int> m_duplicates;
    mutable bool m_duplicatesValid = false;
};

// A text a record field can hold: windows-1251, at most 70 characters, nothing else.
bool fieldAccepts(const QString& text);

} // namespace teacher
