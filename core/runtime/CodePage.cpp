// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <vector>

namespace runtime {
namespace {

// From Qt's converter, once; a byte maps back only where the converter agrees both ways.
struct Tables : Cp1251Tables
{
    // Decodes each byte alone, then encodes the result back; entries of bytes that fail the round
    // trip keep the -1 set by the base.
    Tables()
    {
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const QString s = decoder.decode(QByteArrayView(&c, 1));
            const char16_t u = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
            chars[static_cast<std::size_t>(b)] = u;
            if (u != 0xFFFD && QByteArray(encoder.encode(QStringView(&u, 1))) == QByteArray(1, c))
                bytes[u] = static_cast<std::int16_t>(b);
        }
    }
};

} // namespace

const Cp1251Tables& cp1251Tables()
{
    // Built on the first call, with initialisation that is thread-safe in C++, and only read
    // afterwards.
    static const Tables t;
    return t;
}

QByteArray toCp1251(const QString& text)
{
    const Cp1251Tables& t = cp1251Tables();
    // One byte per UTF-16 unit is the upper bound; a surrogate pair takes two units but writes one
    // byte, so the tail is cut off at the end.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            *d++ = '?'; // one "?" for the whole code point
            ++i;
            continue;
        }
        // An unpaired surrogate also lands here and becomes "?".
        const int b = t.bytes[c.unicode()];
        *d++ = b < 0 ? '?' : static_cast<char>(b);
    }
    out.truncate(d - out.constData());
    return out;
}

// Each byte gives exactly one UTF-16 unit, so the size is known beforehand. The cast to unsigned
// matters where char is signed: byte 0xC0 would otherwise index at -64.
QString fromCp1251(QByteArrayView bytes)
{
    const Cp1251Tables& t = cp1251Tables();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char c : bytes)
        *d++ = QChar(t.chars[static_cast<std::uint8_t>(c)]);
    return out;
}

} // namespace runtime
