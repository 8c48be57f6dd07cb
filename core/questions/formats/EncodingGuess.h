// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which encoding a questions text is in, decided from its bytes alone.
//
// A byte-order mark names UTF-8 or UTF-16. Without one, the bytes are ASCII until the first that
// is not, and there the encoding is decided on what follows: UTF-8 when most of the bytes above
// ASCII form valid UTF-8, else whichever of windows-1251, KOI8-R and CP866 reads as the likelier
// Russian.

#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace questions::formats {

enum class Encoding
{
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1251,
    Koi8R,
    Cp866,
};

QString encodingName(Encoding encoding);
// Accepts the usual spellings ("utf8", "cp1251", "koi8-r", "ibm866", "866"...).
std::optional<Encoding> encodingNamed(QStringView name);
// Every encoding's name, for the commands' help.
QString encodingNames();

// The guess for a sample without a byte-order mark that holds bytes above ASCII.
Encoding guessEncoding(QByteArrayView sample);

// Length of the valid UTF-8 sequence at `p` (of `n` bytes left), 0 when it is not valid, -1 when
// the bytes end inside it. Overlong forms, surrogate halves and code points above U+10FFFF are
// not valid.
int utf8Sequence(const unsigned char* p, qsizetype n);

struct Utf8Count
{
    qsizetype valid = 0;   // sequences of two bytes or more
    qsizetype invalid = 0; // bytes that start no valid sequence
    qsizetype firstInvalid = -1;
};
Utf8Count countUtf8(QByteArrayView bytes);

// The upper half (bytes 0x80 to 0xFF) of a single-byte code page; U+FFFD where it has none.
const std::array<char16_t, 128>& upperHalf(Encoding singleByte);

} // namespace questions::formats
