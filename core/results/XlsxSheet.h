// SPDX-License-Identifier: GPL-3.0-or-later
// A spreadsheet file (.xlsx) of one sheet with typed cells, written row by row through
// libxlsxwriter in its constant-memory mode: each finished row goes to disk, so a long export
// holds one row at a time. Display-free, for the commands and the teacher's windows alike.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace results {

class XlsxSheet
{
public:
    // The workbook is written into a private temporary folder, then handed over by finish().
    explicit XlsxSheet(const QString& sheetName);
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    // Cells of the current row, left to right.
    void text(const QString& v); // always text, never taken for a formula
    void number(double v);
    void time(const QDateTime& t); // a date and time cell, in local time; empty when invalid
    void empty();
    // The header row, in bold, and kept in view when scrolling.
    void header(std::initializer_list<const char*> names);
    void header(const QStringList& names);
    void endRow();

    // Closes the workbook; returns the path of the finished file, which lives as long as this
    // object. Throws Exception when the library could not write it.
    QString finish();

private:
    struct Book;
    void failed(int error, const char* what);

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<Book> m_book;
    unsigned m_row = 0;
    unsigned short m_column = 0;
    bool m_finished = false;
};

} // namespace results
