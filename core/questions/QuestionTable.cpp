// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionTable.h"

#include "core/questions/InputFile.h"
#include "core/questions/RecordBlocks.h"
#include "core/runtime/CodePage.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cstring>

namespace questions {
namespace {

// A record whose fields end in zeros packs into its texts' lengths and bytes; any other (filler
// left by another writer, a length beyond 70) is kept whole, so that it is saved as it was.
enum : char
{
    // A packed record is this tag, nine texts each led by its length byte, and RightAnswer: 11
    // bytes when all the texts are empty. A whole one is the tag and the 640 bytes as they are,
    // 641 in all.
    kPacked = 'p',
    kWhole = 'w',
};

// Indexes 0 to 3 reach the question lines and 4 to 8 the answers. This rests on the texts lying 71
// bytes apart without padding, which the static_asserts beside TQuestionRec hold; a field put
// between them would break it.
Text70* fieldsOf(TQuestionRec& r)
{
    return &r.QuestionLine1;
}
const Text70* fieldsOf(const TQuestionRec& r)
{
    return &r.QuestionLine1;
}
constexpr int kFieldCount = kQuestionLineCount + kAnswerCount;

QByteArray pack(const TQuestionRec& r)
{
    bool whole = false;
    // The tag and RightAnswer; each text then adds its length byte and its characters.
    qsizetype size = 2;
    for (int f = 0; f < kFieldCount && !whole; ++f) {
        const Text70& t = fieldsOf(r)[f];
        // Tested before the filler is scanned: with a length beyond 70 the scan would start past
        // the end of the array. A length of exactly 70 leaves no filler to scan, so such a text
        // can be packed.
        if (t.length > kTextCapacity)
            whole = true;
        else
            whole =
                std::any_of(t.chars.begin() + t.length, t.chars.end(), [](std::uint8_t b) { return b != 0; });
        size += 1 + t.length;
    }
    if (whole) {
        QByteArray b(1, kWhole);
        b.append(reinterpret_cast<const char*>(&r), kRecordSize);
        return b;
    }
    QByteArray b;
    b.reserve(size);
    b += kPacked;
    for (int f = 0; f < kFieldCount; ++f) {
        const Text70& t = fieldsOf(r)[f];
        b += static_cast<char>(t.length);
        b.append(reinterpret_cast<const char*>(t.chars.data()), t.length);
    }
    b += static_cast<char>(r.RightAnswer);
    return b;
}

TQuestionRec unpack(const QByteArray& b)
{
    // pack() leaves out only filler that is zero, so starting from zeros gives back the same 640
    // bytes.
    TQuestionRec r = zeroRecord();
    if (b.at(0) == kWhole) {
        std::memcpy(&r, b.constData() + 1, kRecordSize);
        return r;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + 1;
    for (int f = 0; f < kFieldCount; ++f) {
        Text70& t = fieldsOf(r)[f];
        // Needs no check against the 70-byte array, since pack() gives a record with a longer
        // length the whole form.
        t.length = *p++;
        std::memcpy(t.chars.data(), p, t.length);
        p += t.length;
    }
    r.RightAnswer = *p;
    return r;
}

// For comparing and never for storing: runs of white space become one space and those at the ends
// go, so texts that differ only in spacing come out equal.
QString fieldText(const Text70& field)
{
    QString s;
    const int n = storedLength(field);
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += runtime::cp1251Char(field.chars[static_cast<size_t>(i)]);
    return s.simplified();
}

} // namespace

QuestionTable::QuestionTable(const std::vector<TQuestionRec>& records)
{
    insert(0, records);
}

QuestionTable QuestionTable::read(const QString& path, FileStamp* stamp, qint64* trailingBytes)
{
    InputFile file(path);
    QuestionTable table;
    // Taken before the first record is read, so that a change made during the reading is not
    // counted as already seen.
    if (stamp)
        *stamp = stampOf(path);
    RecordReader reader(file);
    while (const TQuestionRec* r = reader.next())
        table.m_rows.push_back(pack(*r));
    if (trailingBytes)
        *trailingBytes = reader.trailingBytes();
    return table;
}

// A copy: a change to it reaches the table only through set(). A row outside the table throws
// std::out_of_range, a negative one too, as the cast makes it huge.
TQuestionRec QuestionTable::record(int row) const
{
    return unpack(m_rows.at(static_cast<size_t>(row)));
}

void QuestionTable::set(int row, const TQuestionRec& record)
{
    m_rows.at(static_cast<size_t>(row)) = pack(record);
}

void QuestionTable::insert(int row, const std::vector<TQuestionRec>& records)
{
    // Packed apart first, so that running out of memory while packing leaves the rows as they
    // were. `row` may be 0 to count(), the last of which appends; it is not checked here.
    std::vector<QByteArray> packed;
    packed.reserve(records.size());
    for (const TQuestionRec& r : records)
        packed.push_back(pack(r));
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(packed.begin()),
                  std::make_move_iterator(packed.end()));
}

std::vector<TQuestionRec> QuestionTable::take(int row, int count)
{
    // Copied out before the erase: a range that runs past the end throws in record() while the
    // table is still whole.
    std::vector<TQuestionRec> out;
    for (int i = 0; i < count; ++i)
        out.push_back(record(row + i));
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    return out;
}

// With rows A B C D E, move(1, 2, 3) takes out B C, leaving A D E, and puts them at 3: A D E B C.
// So `to` runs from 0 to count() less `count`.
void QuestionTable::move(int from, int count, int to)
{
    std::vector<QByteArray> moved(std::make_move_iterator(m_rows.begin() + from),
                                  std::make_move_iterator(m_rows.begin() + from + count));
    m_rows.erase(m_rows.begin() + from, m_rows.begin() + from + count);
    m_rows.insert(m_rows.begin() + to, std::make_move_iterator(moved.begin()),
                  std::make_move_iterator(moved.end()));
}

std::vector<TQuestionRec> QuestionTable::records() const
{
    std::vector<TQuestionRec> out;
    out.reserve(m_rows.size());
    for (const QByteArray& b : m_rows)
        out.push_back(unpack(b));
    return out;
}

QByteArray QuestionTable::bytes() const
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(m_rows.size()) * kRecordSize);
    for (const QByteArray& b : m_rows) {
        const TQuestionRec r = unpack(b);
        out.append(reinterpret_cast<const char*>(&r), kRecordSize);
    }
    return out;
}

QStringList questionWarnings(const TQuestionRec& r)
{
    QStringList out;
    const int right = r.RightAnswer;
    // Also guards the index below: only 1 to 5 may become answer(0) to answer(4).
    if (right < 1 || right > kAnswerCount)
        out << QCoreApplication::translate("QuestionFiles", "нет правильного ответа (%1 — не от 1 до 5)")
                   .arg(right);
    else if (storedLength(r.answer(right - 1)) == 0)
        out << QCoreApplication::translate("QuestionFiles", "правильный ответ %1 пуст").arg(right);
    // Holds the first answer with each text, so three alike are each told against the first:
    // answers 2, 4 and 5 give the pairs 2 and 4, 2 and 5. Empty answers are not compared.
    QHash<QString, int> seen;
    for (int a = 0; a < kAnswerCount; ++a) {
        const QString t = fieldText(r.answer(a)).toLower();
        if (t.isEmpty())
            continue;
        if (const auto it = seen.constFind(t); it != seen.constEnd())
            out << QCoreApplication::translate("QuestionFiles", "ответы %1 и %2 одинаковы")
                       .arg(*it + 1)
                       .arg(a + 1);
        else
            seen.insert(t, a);
    }
    return out;
}

// Rows point at the first of their kind, not at the one before: if rows 0, 3 and 7 are alike, both
// 3 and 7 get 0. A row without question text keeps -1.
std::vector<int> duplicateQuestions(const QuestionTable& table)
{
    std::vector<int> out(static_cast<size_t>(table.count()), -1);
    QHash<QString, int> first;
    for (int row = 0; row < table.count(); ++row) {
        const TQuestionRec r = table.record(row);
        QString text;
        for (int l = 0; l < kQuestionLineCount; ++l)
            text += fieldText(r.questionLine(l)) + u' ';
        // The four lines are joined by spaces and tidied again, so the same words broken over the
        // lines differently still match, in either letter case.
        text = text.simplified().toLower();
        if (text.isEmpty())
            continue;
        if (const auto it = first.constFind(text); it != first.constEnd())
            out[static_cast<size_t>(row)] = *it;
        else
            first.insert(text, row);
    }
    return out;
}

} // namespace questions
