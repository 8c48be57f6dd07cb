// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Csv.h"

#include <cstring>
#include <utility>

namespace results {
namespace {

// Collects CSV rows in memory and hands them to the sink when a row's end finds the block at 64
// KiB or more, so a block may run somewhat over that size. Every kind of cell goes through cell,
// which sets separators and quotes.
constexpr size_t kBlock = 64 * 1024;

} // namespace

CsvWriter::CsvWriter(char separator, Sink sink) : m_separator(separator), m_sink(std::move(sink))
{
    // At once: the output starts with it even where reading the rows then fails.
    m_sink(QByteArrayView("\xEF\xBB\xBF", 3));
    m_block.reserve(kBlock + 4096);
}

void CsvWriter::text(QStringView v)
{
    // requiredSpace is an upper bound; the end pointer gives the real length.
    m_scratch.resize(static_cast<size_t>(m_encoder.requiredSpace(v.size())));
    const char* end = m_encoder.appendToBuffer(m_scratch.data(), v);
    cell(m_scratch.data(), static_cast<size_t>(end - m_scratch.data()));
}

void CsvWriter::utf8(QByteArrayView v)
{
    cell(v.data(), static_cast<size_t>(v.size()));
}

void CsvWriter::empty()
{
    cell(nullptr, 0);
}

void CsvWriter::endRow()
{
    m_block += "\r\n";
    m_cells = 0;
    if (m_block.size() >= kBlock)
        flush();
}

void CsvWriter::flush()
{
    m_sink(QByteArrayView(m_block.data(), static_cast<qsizetype>(m_block.size())));
    m_block.clear();
}

void CsvWriter::cell(const char* p, size_t n)
{
    // The separator goes before every cell but the row's first, so empty cells keep their place.
    if (m_cells++ > 0)
        m_block += m_separator;
    if (n == 0)
        return;
    // A tab or a carriage return first makes a formula to some spreadsheets too.
    const bool formula = p[0] != '\0' && std::strchr("=+-@\t\r", p[0]);
    bool quote = false;
    for (size_t i = 0; i < n && !quote; ++i)
        quote = p[i] == ',' || p[i] == ';' || p[i] == '\t' || p[i] == '"' || p[i] == '\n' || p[i] == '\r';
    if (quote)
        m_block += '"';
    // The apostrophe goes inside the quotes: =1;2 becomes "'=1;2".
    if (formula)
        m_block += '\'';
    if (!quote) {
        m_block.append(p, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '"')
            m_block += '"';
        m_block += p[i];
    }
    m_block += '"';
}

} // namespace results
