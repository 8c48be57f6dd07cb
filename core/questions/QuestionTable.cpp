// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionTable.h"

#include "core/questions/Backups.h"
#include "core/questions/InputFile.h"
#include "core/questions/RecordBlocks.h"
#include "core/questions/ReplacingWriter.h"
#include "core/runtime/CodePage.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace questions {
namespace {

// A record whose fields end in zeros packs into its texts' lengths and bytes; any other (filler
// left by another writer, a length beyond 70) is kept whole, so that it is saved as it was.
enum : char
{
    // Then come a length byte and that many characters for each field, and RightAnswer last.
    kPacked = 'p',
    // Then come the record's 640 bytes as they are, 641 with this mark.
    kWhole = 'w',
};

Text70* fieldsOf(TQuestionRec& r)
{
    // The nine texts lie 71 bytes apart without gaps, as the asserts in QuestionRec.h check, so
    // the first one's address serves as an array: index 3 is QuestionLine4 and index 4 is Answer1.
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
    // The mark and RightAnswer take 2 bytes. Nine texts of 10 characters add 9 * 11, so such a
    // record packs into 101 bytes instead of 640.
    qsizetype size = 2;
    for (int f = 0; f < kFieldCount && !whole; ++f) {
        const Text70& t = fieldsOf(r)[f];
        // Tested before the filler is looked at, since a start beyond 70 would lie outside the
        // array.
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

// The exact reverse of pack(), for rows pack() made: nothing here checks the mark or the lengths.
TQuestionRec unpack(const QByteArray& b)
{
    // A packed row leaves its filler out because it was zero, so starting from zeros gives back
    // the same 640 bytes.
    TQuestionRec r = zeroRecord();
    if (b.at(0) == kWhole) {
        std::memcpy(&r, b.constData() + 1, kRecordSize);
        return r;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + 1;
    for (int f = 0; f < kFieldCount; ++f) {
        Text70& t = fieldsOf(r)[f];
        t.length = *p++;
        // At most 70 bytes, as pack() keeps a record with a greater length whole.
        std::memcpy(t.chars.data(), p, t.length);
        p += t.length;
    }
    r.RightAnswer = *p;
    return r;
}

qint64 nanoseconds(const timespec& t)
{
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The inode tells a file put in the old one's place from the old one, and the change time moves
// even when a program sets the modification time back.
FileStamp stampOfStat(const struct stat& st)
{
    return {true,
            static_cast<quint64>(st.st_dev),
            static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

// For comparing, not for showing: outer spaces go and inner runs become one, so "  a   b " gives
// "a b".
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

FileStamp stampOf(const QString& path)
{
    struct stat st
    {
    };
    // Links are followed. A failure of whatever kind gives the empty stamp, not just a missing
    // file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOfStat(st);
}

ChangedOnDisk::ChangedOnDisk(const QString& path)
    : Exception(QCoreApplication::translate(
                    "QuestionFiles",
                    "Тест %1 изменён на диске после того, как был открыт (другим учителем или "
                    "импортом); ничего не записано.")
                    .arg(path))
{
}

QuestionTable::QuestionTable(const std::vector<TQuestionRec>& records)
{
    insert(0, records);
}

QuestionTable QuestionTable::read(const QString& path, FileStamp* stamp, qint64* trailingBytes)
{
    InputFile file(path);
    QuestionTable table;
    // Taken before the records are read, so a write into the file during the reading makes
    // saveTable() see a change.
    if (stamp)
        *stamp = stampOf(path);
    RecordReader reader(file);
    while (const TQuestionRec* r = reader.next())
        table.m_rows.push_back(pack(*r));
    if (trailingBytes)
        *trailingBytes = reader.trailingBytes();
    return table;
}

TQuestionRec QuestionTable::record(int row) const
{
    // A row out of range throws std::out_of_range; a negative one becomes a huge index and does
    // too. The result is a copy, so changes need set().
    return unpack(m_rows.at(static_cast<size_t>(row)));
}

void QuestionTable::set(int row, const TQuestionRec& record)
{
    m_rows.at(static_cast<size_t>(row)) = pack(record);
}

void QuestionTable::insert(int row, const std::vector<TQuestionRec>& records)
{
    // Packed before the table is touched, so running out of memory here leaves the rows as they
    // were.
    std::vector<QByteArray> packed;
    packed.reserve(records.size());
    for (const TQuestionRec& r : records)
        packed.push_back(pack(r));
    // The row may be 0 up to the count, where it appends; it is not checked.
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(packed.begin()),
                  std::make_move_iterator(packed.end()));
}

std::vector<TQuestionRec> QuestionTable::take(int row, int count)
{
    std::vector<TQuestionRec> out;
    // Copied before the erase. A range running past the end throws from record() while the table
    // is still whole.
    for (int i = 0; i < count; ++i)
        out.push_back(record(row + i));
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    return out;
}

// `to` counts rows after the moved ones are taken out. With A B C D E, moving 2 rows from 1 to 2
// leaves A D E and gives A D B C E.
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
    // The file's own layout, 640 bytes a row with no header: 3 rows make 1920 bytes.
    QByteArray out;
    out.reserve(static_cast<qsizetype>(m_rows.size()) * kRecordSize);
    for (const QByteArray& b : m_rows) {
        const TQuestionRec r = unpack(b);
        out.append(reinterpret_cast<const char*>(&r), kRecordSize);
    }
    return out;
}

// Saves only over the state the caller last saw. The lock comes first, then the comparison, the
// new contents, the backup and the replacement; a failure at one step keeps the later ones from
// running. `opened` is the stamp from reading, or an empty one for a test that did not exist.
FileStamp saveTable(const QString& path, const QuestionTable& table, const FileStamp& opened)
{
    ReplacingWriter writer(path); // holds the writers' lock from here on
    // The very file the writer will replace, as it opened it: compared and copied under the lock.
    const int old = writer.oldFile();
    struct stat st
    {
    };
    const bool exists = old >= 0 && ::fstat(old, &st) == 0;
    // A file that is there but could not be opened is refused here; otherwise it would pass for a
    // new test.
    if (old < 0 && stampOf(writer.resolvedTarget()).exists)
        throw EInOutError(runtime::IoCode::AccessDenied);
    const FileStamp now = exists ? stampOfStat(st) : FileStamp{};
    // Works both ways: a file that appeared where there was none, or vanished since, counts as
    // changed too.
    if (!(now == opened))
        throw ChangedOnDisk(path);
    writer.write(table.bytes());
    writer.flush(); // a full disk refuses the new test before the copies move
    if (exists)
        keepBackup(writer.resolvedTarget(), old);
    writer.commit();
    // The new file has another inode and other times, so the next save must be given this stamp,
    // not the old one.
    return stampOf(path);
}

// Goes from the worst answer to the best and returns the first that applies, with the system's
// cause in the text. It is a forecast for the user; permissions can change before the save.
TestAccess accessTo(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The effective account decides, as it does for open(2); a new version is made beside the
    // file, so the folder must take it.
    const bool exists = ::faccessat(AT_FDCWD, file.constData(), F_OK, AT_EACCESS) == 0;
    if (exists && ::faccessat(AT_FDCWD, file.constData(), R_OK, AT_EACCESS) != 0)
        return {TestAccess::None, QCoreApplication::translate("QuestionFiles", "Тест %1 нельзя прочесть: %2.")
                                      .arg(path, runtime::systemCause(errno))};
    // Adding an entry takes both writing to the folder and searching it.
    if (!exists && ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return {TestAccess::None, QCoreApplication::translate(
                                      "QuestionFiles", "Теста %1 нет, а создать его в этой папке нельзя: %2.")
                                      .arg(path, runtime::systemCause(errno))};
    // Replacing a file takes rights on the folder alone, so without this test a file its reader
    // may not write would count as writable.
    if (exists && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
        return {TestAccess::ReadOnly,
                QCoreApplication::translate(
                    "QuestionFiles",
                    "Только просмотр: менять этот тест может его владелец или учитель из группы, "
                    "которой он дан (%1).")
                    .arg(runtime::systemCause(errno))};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return {TestAccess::ReadOnly,
                QCoreApplication::translate(
                    "QuestionFiles", "Только просмотр: в папку теста %1 нельзя записать новую версию (%2).")
                    .arg(info.absolutePath(), runtime::systemCause(errno))};
    TestAccess write{TestAccess::Write, {}};
    struct stat st
    {
    };
    // Looks at the bit for others: mode 0666 sets the flag, 0664 does not.
    if (exists && ::stat(file.constData(), &st) == 0 && (st.st_mode & S_IWOTH))
        write.everyoneMayWrite = true;
    // A folder open to all without the sticky bit lets anyone put another file in the test's place.
    if (::stat(folder.constData(), &st) == 0 && (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        write.everyoneMayWrite = true;
    return write;
}

QStringList questionWarnings(const TQuestionRec& r)
{
    QStringList out;
    const int right = r.RightAnswer;
    // Must come before the answer is looked up, because answer() does not check its index. A zero
    // record has 0 here and gets this warning.
    if (right < 1 || right > kAnswerCount)
        out << QCoreApplication::translate("QuestionFiles", "нет правильного ответа (%1 — не от 1 до 5)")
                   .arg(right);
    else if (storedLength(r.answer(right - 1)) == 0)
        out << QCoreApplication::translate("QuestionFiles", "правильный ответ %1 пуст").arg(right);
    // Maps a text to the first answer that has it. If answers 1, 3 and 4 are equal, the warnings
    // name 1 and 3, then 1 and 4, never 3 and 4.
    QHash<QString, int> seen;
    for (int a = 0; a < kAnswerCount; ++a) {
        const QString t = fieldText(r.answer(a)).toLower();
        // Several unused answers are not duplicates of each other.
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

std::vector<int> duplicateQuestions(const QuestionTable& table)
{
    // Holds -1, or the first row with the same question. If rows 0, 2 and 5 match, rows 2 and 5
    // get 0 and row 0 keeps -1. Answers are not compared.
    std::vector<int> out(static_cast<size_t>(table.count()), -1);
    QHash<QString, int> first;
    for (int row = 0; row < table.count(); ++row) {
        const TQuestionRec r = table.record(row);
        QString text;
        for (int l = 0; l < kQuestionLineCount; ++l)
            text += fieldText(r.questionLine(l)) + u' ';
        // The lines are joined with spaces and then evened out, so "2 + 2" and "= ?" on two lines
        // equal "2 + 2 = ?" on one.
        text = text.simplified().toLower();
        // Blank questions are left at -1, not matched with each other.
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
