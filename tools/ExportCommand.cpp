// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ExportCommand.h"

#include "core/results/AttemptWords.h"
#include "core/results/Csv.h"
#include "core/results/XlsxSheet.h"
#include "tools/Cells.h"
#include "tools/Command.h"
#include "tools/Output.h"
#include "tools/ResultsOptions.h"
#include "tools/ResultsSource.h"

#include <QCoreApplication>
#include <QFile>
#include <initializer_list>

namespace tools {
namespace {

// Writes the selected attempts, or each question they asked, as CSV or as a .xlsx sheet.
// exportAttempts checks the command line, loads the attempts and opens the output; exportRows then
// walks the attempts and hands cell after cell to CsvRows or XlsxRows, which offer the same calls,
// so the columns are laid out once for both formats. CSV blocks reach the output while rows are
// being made, whereas a sheet is finished as a file first and copied afterwards. In both cases the
// output is committed last, after the CSV writer has been flushed or the sheet copied.
const char* const kExportHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results export --csv [-o ФАЙЛ] [--answers] [--separator ЗНАК]\n"
    "               quiz-results export --xlsx -o ФАЙЛ [--answers]\n"
    "                                   [--test ОТПЕЧАТОК|ФАЙЛ] [ОТБОР] [ИСТОЧНИК]\n"
    "Записывает попытки в CSV: UTF-8 с меткой порядка байтов и строкой заголовков, чтобы\n"
    "таблица открылась с русскими буквами. Без -o — на экран. Время — местное, ГГГГ-ММ-ДД ЧЧ:ММ:СС,\n"
    "его таблицы читают как дату; текст с разделителем, кавычкой или переводом строки — в кавычках.\n"
    "С --xlsx — таблица .xlsx с одним листом: оценки и номера — числа, время — даты.\n"
    "  --answers           строка на каждый заданный вопрос, а не на попытку\n"
    "  --separator ЗНАК    разделитель: \";\" (по умолчанию, его ждут таблицы с русскими\n"
    "                      настройками), \",\" или \"tab\"\n"
    "  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов (64 знака)\n"
    "  --test ФАЙЛ         только тест этого файла вопросов, каким он есть сейчас\n");

// The export's cells as CSV, written out as they are made.
class CsvRows
{
public:
    // The writer passes its blocks to the lambda, which holds `out` by reference, so the Output
    // must outlive this object; exportAttempts declares it first.
    CsvRows(char separator, Output& out)
        : m_csv(separator, [&out](QByteArrayView block) { out.write(block); })
    {
    }
    void text(QStringView v) { m_csv.text(v); }
    // The bytes go in as UTF-8 without conversion, which is right only for ASCII. The attempts'
    // ids, hexadecimal digits and dashes, meet that.
    void latin1(QByteArrayView v) { m_csv.utf8(v); }
    void empty() { m_csv.empty(); }
    void header(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            text(QString::fromUtf8(name));
        end();
    }
    // Local time as "yyyy-MM-dd HH:mm:ss", which spreadsheets take for a date and time.
    void time(const QDateTime& t)
    {
        // An invalid time still takes up its cell; without it the rest of the row would shift one
        // column to the left.
        if (!t.isValid()) {
            m_csv.empty();
            return;
        }
        // "2024-05-01 09:30:00" is exactly 19 characters, so there is no room for a terminating
        // zero and the returned length marks the end.
        char text[19];
        m_csv.utf8(QByteArrayView(text, localClock(t, text, true)));
    }
    void number(int v)
    {
        // The longest int, -2147483648, takes 11 characters.
        char digits[12];
        m_csv.utf8(QByteArrayView(digits, decimal(v, digits)));
    }
    void end() { m_csv.endRow(); }
    // Call it after the last row and before the output is committed, or the rows still held by the
    // writer would be missing from the file.
    void flush() { m_csv.flush(); }

private:
    results::CsvWriter m_csv;
};

// The same cells as a spreadsheet file: numbers as numbers, times as dates.
class XlsxRows
{
public:
    // The sheet's name, like the headers, is the file's Russian: not translated.
    XlsxRows() : m_sheet(QStringLiteral("попытки")) {}
    void text(const QString& v) { m_sheet.text(v); }
    void latin1(QByteArrayView v) { m_sheet.text(QString::fromLatin1(v)); }
    void number(int v) { m_sheet.number(v); }
    void time(const QDateTime& t) { m_sheet.time(t); }
    void empty() { m_sheet.empty(); }
    void header(std::initializer_list<const char*> names) { m_sheet.header(names); }
    void end() { m_sheet.endRow(); }
    // Copies the finished file to `out` a block at a time.
    bool finishInto(Output& out)
    {
        // The sheet is complete only once finish() has run, so no row can be added after this.
        QFile f(m_sheet.finish());
        if (!f.open(QIODevice::ReadOnly)) {
            print(stderr, QCoreApplication::translate(
                              "quiz-results", "quiz-results: не прочитать записанную таблицу %1: %2\n")
                              .arg(f.fileName(), f.errorString()));
            return false;
        }
        // One block serves all reads, and just the n bytes read are passed on, never the
        // uninitialized rest. A file of 150000 bytes goes out as 65536, 65536 and 18928.
        QByteArray block(64 * 1024, Qt::Uninitialized);
        for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
            out.write(QByteArrayView(block.constData(), n));
        return true;
    }

private:
    results::XlsxSheet m_sheet;
};

// The rows of an export, the same in every format.
template <class Rows> qsizetype exportRows(Rows& rows, const Loaded& l, bool answers)
{
    auto header = [&](std::initializer_list<const char*> names) { rows.header(names); };
    // Counts attempts, not rows: with `answers`, an attempt of 20 questions writes 20 rows and
    // adds one here.
    qsizetype count = 0;
    if (answers) {
        // The file's own headers, which spreadsheets and scripts read: not translated. The pupil
        // is the account's name; what was typed in the name dialog has a column of its own.
        header({"попытка", "начало", "учётная запись", "ученик", "введённое имя", "класс", "№ вопроса",
                "№ записи", "хэш записи", "первая строка", "правильный ответ", "ответ", "верно"});
        // An attempt without questions writes no row in this form, yet it is counted.
        l.attempts->visit(true, [&](const results::Attempt& x) {
            ++count;
            // The id and the name are the same for all the attempt's questions, so they are made
            // once, outside the inner loop.
            const QByteArray id = x.id.toByteArray(QUuid::WithoutBraces);
            const QString pupil = x.accountName();
            for (const results::AskedQuestion& q : x.questions) {
                // These calls must keep the order and number of the headers above, 13 cells;
                // nothing ties a cell to its header but its position.
                rows.latin1(id);
                rows.time(x.started);
                rows.text(x.login);
                rows.text(pupil);
                rows.text(x.pupilName);
                rows.text(x.pupilClass);
                rows.number(q.seq);
                rows.number(q.recordNo);
                rows.text(q.recordHash);
                rows.text(q.firstLine);
                rows.number(q.rightAnswer);
                // An answer of 0 means that none was given; the cell stays empty, so that a
                // spreadsheet doesn't take 0 for a choice.
                if (q.answer)
                    rows.number(q.answer);
                else
                    rows.empty();
                rows.number(q.right ? 1 : 0);
                rows.end();
            }
        });
    } else {
        // Not translated, as above.
        header({"попытка", "начало", "конец", "учётная запись", "полное имя", "ученик", "введённое имя",
                "класс", "компьютер", "папка вопросов", "отпечаток вопросов", "задано", "верно", "оценка",
                "закончена", "отпечаток теста", "записал", "условия", "время вышло"});
        l.attempts->visit(false, [&](const results::Attempt& x) {
            ++count;
            rows.latin1(x.id.toByteArray(QUuid::WithoutBraces));
            rows.time(x.started);
            rows.time(x.ended);
            const QString pupil = x.accountName();
            // Eight text columns in the order of their headers, from the account to the questions'
            // fingerprint; pointers spare a copy of each string.
            for (const QString* v : {&x.login, &x.fullName, &pupil, &x.pupilName, &x.pupilClass, &x.host,
                                     &x.questionsFolder, &x.fingerprint})
                rows.text(*v);
            rows.number(x.asked);
            rows.number(x.right);
            // Without a mark the column holds words that say why, so a script reading it must
            // expect text among the numbers.
            if (x.mark)
                rows.number(*x.mark);
            else
                rows.text(results::markGap(x.finished, false));
            rows.number(x.finished ? 1 : 0);
            rows.text(x.testSha256);
            // The recorder's name is given only for an attempt that counts as recorded by the
            // judge; otherwise the column says that it is unchecked, whatever recordedBy holds.
            rows.text(results::recordedByJudge(x) ? x.recordedBy : results::uncheckedText());
            rows.text(x.examOptions);
            rows.number(x.endedByTime ? 1 : 0);
            rows.end();
        });
    }
    return count;
}

} // namespace

// Refuses a wrong command line with kUsage before anything is loaded or opened; later failures
// return kFailed, and an Exception is left to runSubcommand, which prints it.
int exportAttempts(const QStringList& list)
{
    // The same set goes to the parser and to helpWith, so the help lists the options that are
    // accepted.
    const unsigned options = kFilter | kSource | kCsv | kOutput | kTest;
    ResultsArgs a = parseResultsArgs(list, helpWith(kExportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    // Equal flags mean both formats or neither; a.csv then tells which of the two messages fits.
    if (a.csv == a.xlsx) {
        print(stderr, QCoreApplication::translate("quiz-results", "%1\n%2\nПодробнее: --help\n")
                          .arg(a.csv ? QCoreApplication::translate("quiz-results",
                                                                   "нужен один формат: --csv или --xlsx")
                                     : QCoreApplication::translate("quiz-results", "нужен --csv или --xlsx"),
                               helpWith(kExportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    if (a.xlsx && a.output.isEmpty()) {
        print(stderr, QCoreApplication::translate(
                          "quiz-results",
                          "нужен -o ФАЙЛ: таблица .xlsx не выводится на экран\n%1\nПодробнее: --help\n")
                          .arg(helpWith(kExportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    QString testFile;
    // Must come before loadAttempts, which takes its selection from `a`.
    if (!selectTest(a, &testFile))
        return kFailed;
    // Loading comes before the output is opened, so a source that can't be read ends the command
    // without touching the output file.
    const Loaded l = loadAttempts(a);
    Output out(a.output);
    if (!out.ready())
        return kFailed;
    qsizetype count = 0;
    if (a.xlsx) {
        XlsxRows rows;
        count = exportRows(rows, l, a.answers);
        if (!rows.finishInto(out))
            return kFailed;
    } else {
        CsvRows rows(a.separator.front().toLatin1(), out);
        count = exportRows(rows, l, a.answers);
        rows.flush();
    }
    // Reached only when all the rows have been handed over; an earlier return leaves the output
    // uncommitted.
    if (!out.commit())
        return kFailed;
    // The summary goes to stderr, and only when a file was named, so it never mixes with rows on
    // the standard output.
    if (!a.output.isEmpty())
        print(stderr, QCoreApplication::translate("quiz-results", "Записано попыток: %1 в %2\n")
                          .arg(count)
                          .arg(a.output));
    return kOk;
}

} // namespace tools
