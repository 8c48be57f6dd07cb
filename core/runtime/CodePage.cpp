// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace runtime {
namespace {
constexpr char kSubstitute = 0x1A; // what the converter writes for a character it cannot map
} // namespace

QByteArray toCp1251(const QString& text)
{
    // Made once: setting up the converter costs far more than converting one short text.
    thread_local QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (!bytes.contains(kSubstitute))
        return bytes;
    if (!text.contains(QChar(char16_t(kSubstitute))))
        return bytes.replace(kSubstitute, '?');
    // The text holds a real U+001A: tell it apart from the substitutes code point by code point.
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, len);
        const QByteArray b = encoder.encode(one);
        out += (b == QByteArray(1, kSubstitute) && one != QChar(char16_t(kSubstitute))) ? QByteArray("?") : b;
        i += len;
    }
    return out;
}

QString fromCp1251(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace runtime
