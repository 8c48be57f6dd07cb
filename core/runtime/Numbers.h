// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion of a typed whole number, as the question editor's right-answer field needs it.

#include <QString>
#include <cstdint>
#include <optional>

namespace runtime {

// The value of one hexadecimal digit, or -1 for any other character.
int hexDigit(QChar c);

// Leading spaces, then a decimal number with an optional sign or a hexadecimal one ("$", "x",
// "X", "0x", "0X"), running to the end of the text. Hexadecimal numbers above 0x7FFFFFFF stand
// for the negative integers.
std::optional<std::int32_t> tryParseWholeNumber(const QString& text);

// As tryParseWholeNumber; an invalid text fails with EConvertError naming the whole text.
std::int32_t parseWholeNumber(const QString& text);

} // namespace runtime
