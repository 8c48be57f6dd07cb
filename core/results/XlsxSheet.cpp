// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/XlsxSheet.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

namespace results {

// Streams one worksheet to a temporary .xlsx file through a single row and column cursor. The
// constructor opens the workbook, each cell call writes at the cursor and moves it right, endRow()
// moves it down, and finish() closes the book and gives the path. In constant-memory mode a row is
// flushed once a later one is written, so cells must come in row order. Library error codes from
// cell writes and from closing pass through failed(), which turns them into exceptions.
struct XlsxSheet::Book
{
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* time = nullptr;
    lxw_format* bold = nullptr;
    // The library's options take a bare pointer to this path, so the bytes are kept for as long as
    // the book.
    QByteArray tmpdir;
};

namespace {

// The most characters a cell holds in the format; a longer text is cut there.
constexpr qsizetype kCellMost = 32767;

} // namespace

XlsxSheet::XlsxSheet(const QString& sheetName) : m_book(std::make_unique<Book>())
{
    if (!m_dir.isValid())
        throw Exception(QCoreApplication::translate("Results", "не создать временную папку для таблицы: %1")
                            .arg(m_dir.errorString()));
    m_file = m_dir.filePath(QStringLiteral("sheet.xlsx"));
    // The library's own row files go into the same private folder, not a shared /tmp.
    m_book->tmpdir = QFile::encodeName(m_dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_book->tmpdir.data();
    m_book->workbook = workbook_new_opt(QFile::encodeName(m_file).constData(), &options);
    if (!m_book->workbook)
        throw Exception(QCoreApplication::translate("Results", "не начать таблицу %1").arg(m_file));
    m_book->sheet = workbook_add_worksheet(m_book->workbook, sheetName.toUtf8().constData());
    m_book->time = workbook_add_format(m_book->workbook);
    format_set_num_format(m_book->time, "yyyy-mm-dd hh:mm:ss");
    m_book->bold = workbook_add_format(m_book->workbook);
    format_set_bold(m_book->bold);
    if (!m_book->sheet || !m_book->time || !m_book->bold)
        throw Exception(QCoreApplication::translate("Results", "не начать таблицу %1").arg(m_file));
}

XlsxSheet::~XlsxSheet()
{
    // An unfinished book is closed only to free it; its file goes with the folder.
    if (!m_finished && m_book->workbook)
        workbook_close(m_book->workbook);
}

// Does nothing on LXW_NO_ERROR, so calls can be wrapped in it directly. The code is a plain int,
// which keeps the library's header out of the class declaration.
void XlsxSheet::failed(int error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw Exception(QCoreApplication::translate("Results", "таблица: %1: %2")
                            .arg(QString::fromLatin1(what),
                                 QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)))));
}

void XlsxSheet::text(const QString& v)
{
    if (v.isEmpty()) {
        empty();
        return;
    }
    // Cut between whole characters, never inside a surrogate pair.
    qsizetype n = std::min(v.size(), kCellMost);
    // With 40000 units n is 32767; if unit 32766 is a high surrogate, n drops to 32766 and the
    // whole pair is left out.
    if (n < v.size() && v.at(n - 1).isHighSurrogate())
        --n;
    const QByteArray utf8 = QStringView(v).left(n).toUtf8();
    failed(worksheet_write_string(m_book->sheet, m_row, m_column++, utf8.constData(), nullptr), "text");
}

void XlsxSheet::number(double v)
{
    failed(worksheet_write_number(m_book->sheet, m_row, m_column++, v, nullptr), "number");
}

void XlsxSheet::time(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    const QDate d = local.date();
    // The year is tested after conversion to local time, since that is the date the cell will
    // hold.
    if (!t.isValid() || d.year() < 1900 || d.year() > 9999) {
        empty();
        return;
    }
    const QTime c = local.time();
    // Milliseconds become a fraction of the second: 5 s and 250 ms give 5.25.
    lxw_datetime when{d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second() + c.msec() / 1000.0};
    failed(worksheet_write_datetime(m_book->sheet, m_row, m_column++, &when, m_book->time), "time");
}

void XlsxSheet::empty()
{
    // Nothing is written; moving the cursor keeps later cells under their own headings.
    ++m_column;
}

void XlsxSheet::header(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        failed(worksheet_write_string(m_book->sheet, m_row, m_column++, name, m_book->bold), "header");
    // Freezes the sheet's top row whatever the cursor's row, so the header has to be written
    // first.
    worksheet_freeze_panes(m_book->sheet, 1, 0);
    endRow();
}

void XlsxSheet::header(const QStringList& names)
{
    for (const QString& name : names)
        failed(
            worksheet_write_string(m_book->sheet, m_row, m_column++, name.toUtf8().constData(), m_book->bold),
            "header");
    worksheet_freeze_panes(m_book->sheet, 1, 0);
    endRow();
}

void XlsxSheet::endRow()
{
    ++m_row;
    m_column = 0;
}

QString XlsxSheet::finish()
{
    // Set before closing because workbook_close frees the book even when it reports an error; if
    // failed() throws, the destructor must not close it again.
    m_finished = true;
    failed(workbook_close(m_book->workbook), "closing the workbook");
    m_book->workbook = nullptr;
    return m_file;
}

} // namespace results
