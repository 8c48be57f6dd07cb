// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions file keeps its texts in windows-1251; the program works in Unicode. This is the
// program's one converter between them.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace runtime {

// One byte per character; a character that windows-1251 cannot hold becomes "?".
QByteArray toCp1251(const QString& text);
QString fromCp1251(QByteArrayView bytes);

// The same a character at a time, from tables made once: per character, a converter call costs
// more than the rest of reading a question. U+FFFD for the one byte windows-1251 leaves
// unassigned; -1 for a character it has no byte for.
struct Cp1251Tables
{
    std::array<char16_t, 256> chars{};
    std::vector<std::int16_t> bytes = std::vector<std::int16_t>(0x10000, -1);
};
const Cp1251Tables& cp1251Tables();
inline char16_t cp1251Char(std::uint8_t byte)
{
    return cp1251Tables().chars[byte];
}
inline int cp1251Byte(char16_t c)
{
    return cp1251Tables().bytes[c];
}

} // namespace runtime
