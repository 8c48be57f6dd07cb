// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Bitmap.h"

#include <cstdint>
#include <cstring>

namespace toolkit {
namespace {

// Turns the raw bytes of BMP and ICO files into images. decodeBmp and decodeIco check their file's
// own header, find where the bitmap header starts and hand over to decodeDib, which does the
// shared work; a refusal at any step comes back as a null image. Numbers are put together byte by
// byte, lowest first, so neither alignment nor the machine's byte order matters. The two readers
// check no bounds themselves: their callers compare sizes first.
std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::uint16_t le16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

constexpr qsizetype kInfoSize = 40; // BITMAPINFOHEADER
constexpr int kMaxSide = 4096;

// A device-independent bitmap: its header at `at`, its pixel rows at `pixels` (or right after
// its colour table when negative). An icon's header counts the rows of its mask too, which
// follows the pixels.
QImage decodeDib(const QByteArray& b, qsizetype at, qsizetype pixels, bool icon)
{
    if (at + kInfoSize > b.size() || le32(b, at) < kInfoSize)
        return {};
    const auto width = static_cast<std::int32_t>(le32(b, at + 4));
    auto height = static_cast<std::int32_t>(le32(b, at + 8));
    const int bits = le16(b, at + 14);
    const std::uint32_t compression = le32(b, at + 16);
    std::uint32_t colours = le32(b, at + 32);
    if (icon)
        height /= 2;
    // A negative height marks rows stored from the top down; otherwise the first stored row is the
    // bottom one.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide || compression != 0)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    // A count of zero, or one too large for the depth, means the full table: 256 entries at 8
    // bits.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits)))
        colours = 1u << bits;
    if (bits > 8)
        colours = 0;
    const qsizetype palette = at + le32(b, at);
    if (palette + 4 * qsizetype(colours) > b.size())
        return {};
    if (pixels < 0)
        pixels = palette + 4 * qsizetype(colours);
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, rounded up to 8
    // units or 32 bytes.
    const qsizetype stride = ((qsizetype(width) * bits + 31) / 32) * 4;
    const qsizetype maskStride = ((qsizetype(width) + 31) / 32) * 4;
    // The loops below read rows without further checks, so all pixel rows, and an icon's mask
    // rows, must fit here.
    if (pixels + stride * height + (icon ? maskStride * height : 0) > b.size())
        return {};

    QImage image(width, height, bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (bits <= 8) {
        QList<QRgb> table(colours);
        for (std::uint32_t i = 0; i < colours; ++i) {
            const auto* c = reinterpret_cast<const unsigned char*>(b.constData() + palette + 4 * i);
            table[i] = qRgb(c[2], c[1], c[0]);
        }
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(b.constData() + pixels + stride * y);
        uchar* out = image.scanLine(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - bits * (x % perByte + 1);
                int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
                // An index past a shortened colour table falls back to entry 0.
                out[x] = static_cast<uchar>(index < int(colours) ? index : 0);
            } else {
                const unsigned char* p = row + x * (bits / 8);
                reinterpret_cast<QRgb*>(out)[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    const auto ppm = static_cast<std::int32_t>(le32(b, at + 24));
    if (ppm > 0) {
        image.setDotsPerMeterX(ppm);
        image.setDotsPerMeterY(static_cast<std::int32_t>(le32(b, at + 28)));
    }
    if (!icon)
        return image;

    // The mask needs an alpha channel, which neither format used so far has.
    QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    const qsizetype mask = pixels + stride * height;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(b.constData() + mask + maskStride * y);
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(topDown ? y : height - 1 - y));
        for (int x = 0; x < width; ++x) {
            // A set mask bit clears its pixel; x = 10 is tested in byte 1 with 0x20.
            if (row[x / 8] & (0x80 >> (x % 8)))
                out[x] = qRgba(0, 0, 0, 0);
        }
    }
    return shown;
}

} // namespace

QImage decodeBmp(const QByteArray& bytes)
{
    if (bytes.size() < 14 + kInfoSize || !bytes.startsWith("BM"))
        return {};
    return decodeDib(bytes, 14, le32(bytes, 10), false);
}

QImage decodeIco(const QByteArray& bytes)
{
    // The directory (reserved 0, type 1, count), then 16 bytes for each picture.
    if (bytes.size() < 6 + 16 || le16(bytes, 0) != 0 || le16(bytes, 2) != 1 || le16(bytes, 4) == 0)
        return {};
    // The picture's offset is the last field of the first 16-byte entry, 12 bytes into it.
    const qsizetype at = le32(bytes, 6 + 12);
    if (at <= 0 || at > bytes.size())
        return {};
    return decodeDib(bytes, at, -1, true);
}

} // namespace toolkit
