// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of `quiz-results list` as UTF-8, kept until the columns' widths are known: in memory
// up to a few megabytes, beyond that in a temporary file that only the account can read.

#include <QByteArrayView>
#include <QTemporaryFile>
#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace tools {

// A cell of the list is cut at this many characters: a forged name of a megabyte would pad every
// row to its width.
constexpr qsizetype kListCellWidth = 60;
// The widest a cut cell can be once its codes are shown, \x{202E} for one character.
constexpr qsizetype kListCellMost = kListCellWidth * 8;
constexpr int kListColumns = 6;

// A cell as UTF-8 with its width in UTF-16 units, as QString::size() counts it.
struct ListCell
{
    QByteArrayView bytes;
    qsizetype width = 0;
};
using ListRow = std::array<ListCell, kListColumns>;

class HeldRows
{
public:
    void add(const ListRow& row)
    {
        if (m_buffer.capacity() < kInMemory + kRowMost)
            m_buffer.reserve(static_cast<size_t>(kInMemory + kRowMost));
        for (const ListCell& c : row) {
            // Cells are capped: a width and a size fit in 16 bits each.
            const quint16 head[2] = {static_cast<quint16>(c.width), static_cast<quint16>(c.bytes.size())};
            m_buffer.append(reinterpret_cast<const char*>(head), sizeof head);
            m_buffer.append(c.bytes.data(), static_cast<size_t>(c.bytes.size()));
        }
        if (static_cast<qsizetype>(m_buffer.size()) >= kInMemory)
            spill();
    }
    static constexpr qsizetype kRowMost = kListColumns * (4 + kListCellMost);
    // Calls `row` with each row in the order added; its cells are valid during the call.
    template <typename F> void replay(F row)
    {
        if (!m_file) {
            parse(m_buffer, row);
            return;
        }
        spill();
        m_file->seek(0);
        QByteArray chunk;
        while (!(chunk = m_file->read(1024 * 1024)).isEmpty()) {
            m_rest.append(chunk.constData(), static_cast<size_t>(chunk.size()));
            m_rest = parse(m_rest, row);
        }
    }

private:
    // A hundred thousand rows stay in memory; the buffer is reserved whole so that it never
    // doubles.
    static constexpr qsizetype kInMemory = 16 * 1024 * 1024;

    void spill();
    // Gives every whole row in `bytes`; returns what is left of a row cut by the chunk's end.
    template <typename F> static std::string parse(const std::string& bytes, F& row)
    {
        const qsizetype size = static_cast<qsizetype>(bytes.size());
        ListRow cells;
        qsizetype at = 0;
        for (;;) {
            qsizetype p = at;
            int c = 0;
            for (; c < kListColumns; ++c) {
                quint16 head[2];
                if (size - p < static_cast<qsizetype>(sizeof head))
                    break;
                std::memcpy(head, bytes.data() + p, sizeof head);
                p += sizeof head;
                if (size - p < head[1])
                    break;
                cells[static_cast<size_t>(c)] = {QByteArrayView(bytes.data() + p, head[1]), head[0]};
                p += head[1];
            }
            if (c < kListColumns)
                return bytes.substr(static_cast<size_t>(at));
            row(cells);
            at = p;
        }
    }

    // Standard strings: QByteArray's append costs more per call than the rest of a row.
    std::string m_buffer;
    std::string m_rest;
    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace tools
