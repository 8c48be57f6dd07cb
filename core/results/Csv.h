// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attempts as CSV for a spreadsheet: UTF-8 with a byte-order mark, so that it opens with its
// Russian letters, and lines ended by CR LF. A cell that holds any separator a spreadsheet may
// split at (whichever this file uses), a quote or a line break is quoted, its quotes doubled; one
// a spreadsheet would take for a formula gets a leading "'", so it stays text. Rows are built in
// a block of some kilobytes and handed on a block at a time, so an export of a million rows
// never holds them.

#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <functional>
#include <string>

namespace results {

class CsvWriter
{
public:
    // Takes the byte-order mark, at once, then each finished block.
    using Sink = std::function<void(QByteArrayView)>;

    // `separator`: ';' (what spreadsheets set up for Russian expect), ',' or '\t'.
    CsvWriter(char separator, Sink sink);

    // Cells of the current row, left to right.
    void text(QStringView v);
    // A cell already in UTF-8: numbers, times and identifiers made as bytes, or text its
    // caller has encoded.
    void utf8(QByteArrayView v);
    void empty();
    void endRow();
    // Hands on what the block holds; call it once the last row has ended.
    void flush();

private:
    void cell(const char* p, size_t n);

    char m_separator;
    Sink m_sink;
    // A stateless encoder: each cell is converted on its own, straight into the scratch buffer,
    // since QString's searches and copies per cell would cost more than reading the row.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    // Standard strings: QByteArray's append costs more per call than the rest of a cell.
    std::string m_block;
    std::string m_scratch;
    int m_cells = 0;
};

} // namespace results
