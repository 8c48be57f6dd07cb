// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/EncodingGuess.h"

#include "core/runtime/CodePage.h"

#include <QStringDecoder>

namespace questions::formats {
namespace {

// A single-byte code page as a table of its upper half, made once from Qt's converter.
struct CodePage
{
    std::array<char16_t, 128> upper{};

    // Leaves the table zeroed for cp1251() to fill in.
    CodePage() = default;
    explicit CodePage(const char* name)
    {
        QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
        for (int b = 0; b < 128; ++b) {
            const char c = static_cast<char>(0x80 + b);
            // Decoding one byte at a time keeps the table in step with the byte values, and
            // anything but a single UTF-16 unit is stored as U+FFFD.
            const QString s = decoder.decode(QByteArrayView(&c, 1));
            upper[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
    }
};

// windows-1251 from the program's one converter.
const CodePage& cp1251()
{
    // Built in a lambda so the finished table can be a constant; it is filled once, on the first
    // call.
    static const CodePage page = [] {
        CodePage p;
        for (int b = 0; b < 128; ++b)
            p.upper[static_cast<size_t>(b)] = runtime::cp1251Char(static_cast<std::uint8_t>(0x80 + b));
        return p;
    }();
    return page;
}

const CodePage& codePage(Encoding e)
{
    static const CodePage koi8("KOI8-R");
    static const CodePage cp866("IBM866");
    switch (e) {
    case Encoding::Koi8R:
        return koi8;
    case Encoding::Cp866:
        return cp866;
    // UTF-8 and the UTF-16 forms end here too and get windows-1251, so callers must ask only for
    // single-byte encodings.
    default:
        return cp1251();
    }
}

// How much a character read from a sample says for the code page it was read with: frequent
// Russian letters much, capitals less, signs that Russian texts hardly hold against it.
int weight(char16_t c)
{
    // Per mille of Russian letters in running text, а to я.
    static const int kLetters[32] = {80, 16, 45, 17, 30, 85, 9, 16, 74, 12, 35, 44, 32, 67, 110, 28,
                                     47, 55, 63, 26, 3,  10, 5, 14, 7,  4,  1,  19, 17, 3,  6,   20};
    // The letters а to я are contiguous in Unicode, so the offset from а indexes the table: в is 2
    // and weighs 45 + 5 = 50. The letter ё lies outside that run and has its own case.
    if (c >= u'а' && c <= u'я')
        return kLetters[c - u'а'] + 5;
    if (c == u'ё')
        return 5;
    if (c >= u'А' && c <= u'Я')
        return kLetters[c - u'А'] / 3 + 2;
    if (c == u'Ё' || c == u'«' || c == u'»' || c == u'—' || c == u'–' || c == u'№' || c == u'…' ||
        c == u'“' || c == u'”' || c == u'„' || c == u'\u00A0')
        return 0;
    // One unlikely sign outweighs a rare letter: ф gives 3 + 5 = 8 against -40, so box-drawing
    // characters quickly sink a wrong page.
    return -40;
}

} // namespace

// Length of the valid UTF-8 sequence at `p` (of `n` bytes left), 0 when it is not valid, -1 when
// the bytes end inside it.
int utf8Sequence(const unsigned char* p, qsizetype n)
{
    // Needs at least one byte at `p`.
    const unsigned char b = p[0];
    int len;
    // The limits of the second byte, narrowed below for four lead bytes. F0 starts at 90 because
    // less would be overlong; F4 ends at 8F because F4 8F BF BF is U+10FFFF, the last code point.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        if (i >= n)
            return -1;
        const unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return 0;
    }
    return len;
}

// Walks the bytes once, skipping ASCII and adding each longer sequence to one of the two totals.
// D0 9F FF 41 gives valid 1, invalid 1 and firstInvalid 2.
Utf8Count countUtf8(QByteArrayView bytes)
{
    Utf8Count c;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8Sequence(p + i, n - i);
        // The bytes ran out inside a sequence. It counts as one invalid, however many of its bytes
        // are present.
        if (len < 0) {
            if (c.firstInvalid < 0)
                c.firstInvalid = i;
            ++c.invalid;
            break;
        }
        if (len == 0) {
            if (c.firstInvalid < 0)
                c.firstInvalid = i;
            ++c.invalid;
            // Stepping by a single byte finds the next good sequence at once instead of swallowing
            // it with the wrong byte.
            ++i;
        } else {
            ++c.valid;
            i += len;
        }
    }
    return c;
}

// Refers to a table that lives as long as the program, so callers may keep the reference. Index it
// with the byte less 0x80.
const std::array<char16_t, 128>& upperHalf(Encoding singleByte)
{
    return codePage(singleByte).upper;
}

QString encodingName(Encoding e)
{
    switch (e) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Encoding::Windows1251:
        return QStringLiteral("windows-1251");
    case Encoding::Koi8R:
        return QStringLiteral("KOI8-R");
    case Encoding::Cp866:
        return QStringLiteral("CP866");
    }
    // Reached only by a value outside the enumeration, which gets a null string.
    return {};
}

std::optional<Encoding> encodingNamed(QStringView name)
{
    // After this only lower-case letters without hyphens or underscores need comparing:
    // "Windows-1251" becomes "windows1251".
    QString n = name.toString().toLower();
    n.remove(u'-').remove(u'_');
    if (n == u"utf8")
        return Encoding::Utf8;
    if (n == u"utf16le" || n == u"utf16")
        return Encoding::Utf16LE;
    if (n == u"utf16be")
        return Encoding::Utf16BE;
    if (n == u"windows1251" || n == u"cp1251" || n == u"1251" || n == u"win1251")
        return Encoding::Windows1251;
    if (n == u"koi8r" || n == u"koi8")
        return Encoding::Koi8R;
    if (n == u"cp866" || n == u"ibm866" || n == u"866" || n == u"dos")
        return Encoding::Cp866;
    return std::nullopt;
}

QString encodingNames()
{
    return QStringLiteral("UTF-8, UTF-16LE, UTF-16BE, windows-1251, KOI8-R, CP866");
}

Encoding guessEncoding(QByteArrayView sample)
{
    const Utf8Count utf8 = countUtf8(sample);
    // With no byte above ASCII there is nothing invalid, so the answer is UTF-8. Otherwise valid
    // sequences must outnumber wrong bytes: 3 against 3 goes on to the code pages.
    if (utf8.invalid == 0 || utf8.valid > utf8.invalid)
        return Encoding::Utf8;
    Encoding best = Encoding::Windows1251;
    qint64 bestScore = 0;
    bool first = true;
    for (const Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
        const CodePage& cp = codePage(e);
        qint64 score = 0;
        for (const char c : sample) {
            const auto b = static_cast<unsigned char>(c);
            // ASCII reads alike in all three pages, so only the upper half adds to the score.
            if (b >= 0x80)
                score += weight(cp.upper[b - 0x80]);
        }
        // The first page is taken whatever its score, even a negative one. Later pages must beat
        // it outright, so equal scores keep the earlier page.
        if (first || score > bestScore) {
            best = e;
            bestScore = score;
            first = false;
        }
    }
    return best;
}

} // namespace questions::formats
