// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/QuestionModel.h"

#include "core/runtime/CodePage.h"

#include <QUndoCommand>
#include <algorithm>
#include <cstring>

namespace teacher {
namespace {

using questions::QuestionTable;

// Presents the packed question table to Qt views and routes edits through undo commands. The
// public change methods only build a command and push it; QUndoStack::push runs redo at once, and
// redo calls one of the apply methods, which alters the table, marks the duplicate list stale and
// tells the views. Undo goes through the same apply methods with the opposite arguments. Commands
// address rows by number, so they are right only when run in stack order.
const Text70& fieldOf(const TQuestionRec& r, int column)
{
    if (column == QuestionModel::Line1)
        return r.QuestionLine1;
    if (column == QuestionModel::Line2)
        return r.QuestionLine2;
    return r.answer(column - QuestionModel::Answer1);
}

Text70& fieldOf(TQuestionRec& r, int column)
{
    // Casting const away is sound here because r itself is not const; this overload only reuses
    // the column mapping above.
    return const_cast<Text70&>(fieldOf(static_cast<const TQuestionRec&>(r), column));
}

bool isTextColumn(int column)
{
    // Relies on the enum keeping Line1, Line2 and the five answers next to each other.
    return column >= QuestionModel::Line1 && column <= QuestionModel::Answer5;
}

// Holds the whole record before and after the edit, so undo restores it exactly, whichever field
// was changed.
class SetRecord final : public QUndoCommand
{
public:
    SetRecord(QuestionModel& model, int row, const TQuestionRec& before, const TQuestionRec& after,
              const QString& text, int mergeKey)
        : QUndoCommand(text), m_model(model), m_row(row), m_before(before), m_after(after), m_key(mergeKey)
    {
    }
    void redo() override { m_model.applyRecord(m_row, m_after); }
    void undo() override { m_model.applyRecord(m_row, m_before); }
    // Typing into one field of one question is one step to undo, not one a key.
    int id() const override { return m_key < 0 ? -1 : 1; }
    // QUndoStack calls this only for commands with equal ids, and the other commands here keep the
    // default -1, so the cast holds. m_before stays as it was: after typing three letters, one
    // undo returns to the text before the first.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = static_cast<const SetRecord*>(other);
        if (o->m_row != m_row || o->m_key != m_key)
            return false;
        m_after = o->m_after;
        return true;
    }

private:
    QuestionModel& m_model;
    int m_row;
    TQuestionRec m_before;
    TQuestionRec m_after;
    int m_key;
};

class InsertRecords final : public QUndoCommand
{
public:
    InsertRecords(QuestionModel& model, int row, std::vector<TQuestionRec> records, const QString& text,
                  QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent), m_model(model), m_row(row), m_records(std::move(records))
    {
    }
    void redo() override { m_model.applyInsert(m_row, m_records); }
    void undo() override { m_model.applyRemove(m_row, static_cast<int>(m_records.size())); }

private:
    QuestionModel& m_model;
    int m_row;
    std::vector<TQuestionRec> m_records;
};

// The records are taken during redo, not at construction, because earlier commands in the same
// group may have shifted the rows by then. Each redo refills m_records for the next undo.
class RemoveRecords final : public QUndoCommand
{
public:
    RemoveRecords(QuestionModel& model, int row, int count, QUndoCommand* parent = nullptr)
        : QUndoCommand(parent), m_model(model), m_row(row), m_count(count)
    {
    }
    void redo() override { m_records = m_model.applyRemove(m_row, m_count); }
    void undo() override { m_model.applyInsert(m_row, m_records); }

private:
    QuestionModel& m_model;
    int m_row;
    int m_count;
    std::vector<TQuestionRec> m_records;
};

class MoveRecords final : public QUndoCommand
{
public:
    MoveRecords(QuestionModel& model, int from, int count, int to, QUndoCommand* parent)
        : QUndoCommand(parent), m_model(model), m_from(from), m_count(count), m_to(to)
    {
    }
    void redo() override { m_model.applyMove(m_from, m_count, m_to); }
    // m_to is where the block starts after the move, so swapping the two ends reverses it: rows 3
    // and 4 moved to 2 lie at 2 and 3, and go back to 3.
    void undo() override { m_model.applyMove(m_to, m_count, m_from); }

private:
    QuestionModel& m_model;
    int m_from, m_count, m_to;
};

// Sorted rows as runs of neighbours: (first, count).
std::vector<std::pair<int, int>> runsOf(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> runs;
    for (const int r : rows) {
        // A row joins the last run when it directly follows it: 5, 2, 3, 3 is sorted and stripped
        // to 2, 3, 5 and gives (2, 2) and (5, 1).
        if (!runs.empty() && runs.back().first + runs.back().second == r)
            ++runs.back().second;
        else
            runs.push_back({r, 1});
    }
    return runs;
}

} // namespace

// The length is checked before the characters. Control characters, tabs and line breaks among
// them, are refused though windows-1251 has codes for them; an empty text is accepted.
bool fieldAccepts(const QString& text)
{
    if (text.size() > kTextCapacity)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || runtime::cp1251Byte(c.unicode()) < 0)
            return false;
    return true;
}

QuestionModel::QuestionModel(QuestionTable& table, QUndoStack& undo, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_undo(undo)
{
}

int QuestionModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_table.count();
}

int QuestionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const std::vector<int>& QuestionModel::duplicates() const
{
    // The list covers the whole table, so it is built once after a change, at the first request,
    // and then shared by the rows' warnings.
    if (!m_duplicatesValid) {
        m_duplicates = questions::duplicateQuestions(m_table);
        m_duplicatesValid = true;
    }
    return m_duplicates;
}

QStringList QuestionModel::warnings(int row) const
{
    QStringList w = questions::questionWarnings(m_table.record(row));
    // The entry is negative when there is no earlier twin, otherwise that question's row counted
    // from 0. The row must exist, as at() throws beyond the end.
    if (const int first = duplicates().at(static_cast<size_t>(row)); first >= 0)
        w << tr("тот же вопрос, что и %1").arg(first + 1);
    return w;
}

QVariant QuestionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.count())
        return {};
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == Number)
            return index.row() + 1;
        if (column == Warnings)
            return role == Qt::DisplayRole ? warnings(index.row()).join(QStringLiteral("; ")) : QVariant();
        const TQuestionRec r = m_table.record(index.row());
        if (column == Right)
            return static_cast<int>(r.RightAnswer);
        return storedText(fieldOf(r, column));
    }
    if (role == Qt::ToolTipRole && column == Warnings)
        return warnings(index.row()).join(u'\n');
    if (role == Qt::TextAlignmentRole && (column == Number || column == Right))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant QuestionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Number:
        return QStringLiteral("№");
    case Line1:
        return tr("Вопрос, строка 1");
    case Line2:
        return tr("Строка 2");
    case Right:
        return tr("Верный");
    case Warnings:
        return tr("Замечания");
    default:
        // Only the answer columns are left here: column 5 minus Answer1, which is 3, plus 1 heads
        // answer 3.
        return tr("Ответ %1").arg(section - Answer1 + 1);
    }
}

Qt::ItemFlags QuestionModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly && (isTextColumn(index.column()) || index.column() == Right))
        f |= Qt::ItemIsEditable;
    return f;
}

bool QuestionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || m_readOnly || !index.isValid())
        return false;
    TQuestionRec r = m_table.record(index.row());
    if (index.column() == Right) {
        bool ok = false;
        const int right = value.toInt(&ok);
        // Checked before the cast to a byte, which would turn 256 into 0.
        if (!ok || right < 0 || right > 255)
            return false;
        r.RightAnswer = static_cast<std::uint8_t>(right);
    } else if (isTextColumn(index.column())) {
        const QString text = value.toString();
        if (!fieldAccepts(text))
            return false;
        storeText(fieldOf(r, index.column()), text);
    } else {
        return false;
    }
    // The column serves as merge key, so successive edits of one cell become one undo step.
    changeRecord(index.row(), r, tr("правка вопроса %1").arg(index.row() + 1), index.column());
    return true;
}

void QuestionModel::changeRecord(int row, const TQuestionRec& record, const QString& text, int mergeKey)
{
    const TQuestionRec before = m_table.record(row);
    // Saving a field unchanged leaves no empty step on the undo stack.
    if (std::memcmp(&before, &record, kRecordSize) == 0)
        return;
    m_undo.push(new SetRecord(*this, row, before, record, text, mergeKey));
}

void QuestionModel::insertRecords(int row, const std::vector<TQuestionRec>& records, const QString& text)
{
    if (!records.empty())
        m_undo.push(new InsertRecords(*this, row, records, text));
}

void QuestionModel::removeRows(std::vector<int> rows)
{
    const auto runs = runsOf(std::move(rows));
    if (runs.empty())
        return;
    // The parent owns the runs' commands and undoes them in reverse order. For rows 1, 2 and 5,
    // row 5 goes first; were 1 and 2 removed before it, it would have slid to 3.
    auto* all = new QUndoCommand(tr("удаление вопросов"));
    // From the last run back, so that each run's rows are where they were.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        new RemoveRecords(*this, it->first, it->second, all);
    m_undo.push(all);
}

bool QuestionModel::moveRows(std::vector<int> rows, int step)
{
    const auto runs = runsOf(std::move(rows));
    // The move is all or nothing: in a table of 6, rows 1, 4 and 5 cannot go down, since the last
    // run ends at 4 + 2 = 6, and row 1 stays too.
    if (runs.empty() || (step < 0 && runs.front().first == 0) ||
        (step > 0 && runs.back().first + runs.back().second == m_table.count()))
        return false;
    auto* all = new QUndoCommand(step < 0 ? tr("вопросы выше") : tr("вопросы ниже"));
    // Each run swaps with its neighbour row; runs nearest the way they go move first.
    if (step < 0)
        for (const auto& [first, count] : runs)
            new MoveRecords(*this, first, count, first - 1, all);
    else
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            new MoveRecords(*this, it->first, it->second, it->first + 1, all);
    m_undo.push(all);
    return true;
}

void QuestionModel::replaceAll(const std::vector<TQuestionRec>& records, const QString& text)
{
    // Removal and insertion share one parent, so a single undo brings the old test back. Removal
    // comes first, which lets the new records start at row 0.
    auto* all = new QUndoCommand(text);
    if (m_table.count() > 0)
        new RemoveRecords(*this, 0, m_table.count(), all);
    if (!records.empty())
        new InsertRecords(*this, 0, records, text, all);
    m_undo.push(all);
}

// For a table changed outside the commands. The undo stack is left untouched.
void QuestionModel::reset()
{
    beginResetModel();
    duplicatesDirty();
    endResetModel();
    emit recordsChanged();
}

void QuestionModel::applyRecord(int row, const TQuestionRec& record)
{
    m_table.set(row, record);
    // Must come before the signals, since views and the form may read warnings while handling
    // them.
    duplicatesDirty();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // Another row's duplicate warning may come or go with this one's text.
    emit dataChanged(index(0, Warnings), index(m_table.count() - 1, Warnings));
    emit recordsChanged();
}

void QuestionModel::applyInsert(int row, const std::vector<TQuestionRec>& records)
{
    // Qt takes the last row inclusively: 2 records at row 3 announce rows 3 to 4. The list must
    // therefore not be empty, which the callers check.
    beginInsertRows({}, row, row + static_cast<int>(records.size()) - 1);
    m_table.insert(row, records);
    duplicatesDirty();
    endInsertRows();
    // Rows below the insertion get new numbers, and duplicate warnings name questions by number,
    // so the whole table is announced.
    emit dataChanged(index(0, Number), index(m_table.count() - 1, Warnings));
    emit recordsChanged();
}

std::vector<TQuestionRec> QuestionModel::applyRemove(int row, int count)
{
    beginRemoveRows({}, row, row + count - 1);
    std::vector<TQuestionRec> taken = m_table.take(row, count);
    duplicatesDirty();
    endRemoveRows();
    // An emptied table has no last row to name.
    if (m_table.count() > 0)
        emit dataChanged(index(0, Number), index(m_table.count() - 1, Warnings));
    emit recordsChanged();
    return taken;
}

void QuestionModel::applyMove(int from, int count, int to)
{
    // beginMoveRows names the destination in the table as it is before the move.
    const int destination = to > from ? to + count : to;
    // Moving rows 2 and 3 down to start at 3 gives destination 3 + 2 = 5, the old row they land
    // before. Moving up, the destination is simply the new start.
    beginMoveRows({}, from, from + count - 1, {}, destination);
    m_table.move(from, count, to);
    duplicatesDirty();
    endMoveRows();
    emit dataChanged(index(0, Number), index(m_table.count() - 1, Warnings));
    emit recordsChanged();
}

} // namespace teacher
