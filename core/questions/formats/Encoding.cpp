// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Encoding.h"

#include <array>
#include <cstring>

namespace questions::formats {
namespace {

// Turns a stream of bytes into numbered lines of text, working out the encoding on the way when
// none is named. A call to next() first runs begin(), which looks for a byte-order mark and
// refuses zero bytes in text of unknown encoding. After that UTF-16 goes through a stateful
// decoder, and the other encodings go block by block through nextChunk(), which guesses at the
// first byte above ASCII. Both paths leave decoded text in m_text and hand out views into it, so a
// line must be used or copied before the next call. Problems go to the sink, and stop() ends the
// reading for good.
constexpr qsizetype kSampleBytes = 64 * 1024;
constexpr qsizetype kReadBytes = 1 << 20;
// A UTF-16 unit takes two bytes, so half the byte limit is the same limit counted in units.
constexpr qsizetype kMaxLineChars = kMaxLineBytes / 2;

// A single-byte code page as a table of its upper half, made once from Qt's converter.
struct CodePage
{
    std::array<char16_t, 128> upper{};

    // Each byte is decoded alone and statelessly, so nothing carries over from one byte to the
    // next. The index is the byte less 0x80: byte 0xE0 lands in upper[0x60]. A byte that does not
    // come out as exactly one UTF-16 unit is kept as U+FFFD, which weight() then counts against
    // the page.
    explicit CodePage(const char* name)
    {
        QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
        for (int b = 0; b < 128; ++b) {
            const char c = static_cast<char>(0x80 + b);
            const QString s = decoder.decode(QByteArrayView(&c, 1));
            upper[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
    }
};

// The three tables are built together on the first call and live until the program ends, so the
// reference stays valid. Anything other than KOI8-R and CP866 gets windows-1251, so ask only for
// single-byte encodings.
const CodePage& codePage(Encoding e)
{
    static const CodePage cp1251("windows-1251");
    static const CodePage koi8("KOI8-R");
    static const CodePage cp866("IBM866");
    switch (e) {
    case Encoding::Koi8R:
        return koi8;
    case Encoding::Cp866:
        return cp866;
    default:
        return cp1251;
    }
}

// Length of the valid UTF-8 sequence at `p` (of `n` bytes left), 0 when it is not valid, -1 when
// the bytes end inside it.
int utf8Sequence(const unsigned char* p, qsizetype n)
{
    // The first byte is read before `n` is looked at, so `n` must be at least 1.
    const unsigned char b = p[0];
    int len;
    // These bounds hold for the second byte only; later ones take the full range 0x80 to 0xBF.
    // Narrowing them by lead byte is what shuts out overlong forms, surrogates and code points
    // above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        // E0 80 80 would be an overlong form, so E0 needs a second byte from A0. ED A0 80 would be
        // the surrogate U+D800, so ED stops at 9F.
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
        // The end is tested byte by byte, so a wrong byte that is present wins over a missing one:
        // E2 82 at the end gives -1, E2 41 gives 0.
        if (i >= n)
            return -1;
        const unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return 0;
    }
    return len;
}

// ASCII bytes count in neither total. firstInvalid is an offset into the counted view and stays -1
// when nothing is wrong.
struct Utf8Count
{
    qsizetype valid = 0;   // sequences of two bytes or more
    qsizetype invalid = 0; // bytes that start no valid sequence
    qsizetype firstInvalid = -1;
};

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
        // A sequence cut off by the end counts as one wrong byte, and the loop ends because all
        // that is left belongs to it.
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
            // Moves on by one byte only, so a good character right after a wrong byte is still
            // recognised: in D0 41 only D0 is invalid.
            ++i;
        } else {
            ++c.valid;
            i += len;
        }
    }
    return c;
}

// How much a character read from a sample says for the code page it was read with: frequent
// Russian letters much, capitals less, signs that Russian texts hardly hold against it.
int weight(char16_t c)
{
    // Per mille of Russian letters in running text, а to я.
    static const int kLetters[32] = {80, 16, 45, 17, 30, 85, 9, 16, 74, 12, 35, 44, 32, 67, 110, 28,
                                     47, 55, 63, 26, 3,  10, 5, 14, 7,  4,  1,  19, 17, 3,  6,   20};
    if (c >= u'а' && c <= u'я')
        return kLetters[c - u'а'] + 5;
    if (c == u'ё')
        return 5;
    // windows-1251 and KOI8-R keep their letters in the same byte range with the cases swapped, so
    // the wrong one of the two still yields Russian letters, mostly capitals. A third of the
    // weight tells them apart: о gives 115, О gives 110 / 3 + 2 = 38.
    if (c >= u'А' && c <= u'Я')
        return kLetters[c - u'А'] / 3 + 2;
    if (c == u'Ё' || c == u'«' || c == u'»' || c == u'—' || c == u'–' || c == u'№' || c == u'…' ||
        c == u'“' || c == u'”' || c == u'„' || c == u'\u00A0')
        return 0;
    return -40;
}

// toUpper() also raises the x of the prefix, so it is put back: 0xd0 becomes 0XD0, then 0xD0.
QString hexByte(unsigned char b)
{
    return QStringLiteral("0x%1")
        .arg(b, 2, 16, QChar(u'0'))
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

} // namespace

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
    return {};
}

std::optional<Encoding> encodingNamed(QStringView name)
{
    QString n = name.toString().toLower();
    // Case, hyphens and underscores do not matter, so "KOI8-R" and "koi8_r" are one name. Spaces
    // are kept and make a name unknown.
    n.remove(u'-').remove(u'_');
    if (n == u"utf8")
        return Encoding::Utf8;
    // UTF-16 without a byte order is taken as little-endian.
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
    // An empty or pure ASCII sample has nothing invalid and comes out as UTF-8. The second test
    // forgives a few wrong bytes, among them a character cut off at the sample's end: 500 valid
    // and 1 invalid is still UTF-8.
    if (utf8.invalid == 0 || utf8.valid > utf8.invalid)
        return Encoding::Utf8;
    Encoding best = Encoding::Windows1251;
    qint64 bestScore = 0;
    bool first = true;
    // The bytes CF F0 E8 E2 E5 F2 show the scoring: windows-1251 reads "Привет" for
    // 11+52+79+50+90+68 = 350, KOI8-R reads "оПХБЕР" for 185, and CP866 gets 15 with two signs at
    // -40 each.
    for (const Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
        const CodePage& cp = codePage(e);
        qint64 score = 0;
        for (const char c : sample) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80)
                score += weight(cp.upper[b - 0x80]);
        }
        // `first` is needed because every score may be negative and would lose to the initial 0.
        // The strict comparison leaves a tie with the earlier page, windows-1251 before the
        // others.
        if (first || score > bestScore) {
            best = e;
            bestScore = score;
            first = false;
        }
    }
    return best;
}

LineReader::LineReader(ByteSource& source, std::optional<Encoding> encoding, ProblemSink& sink)
    : m_source(source), m_sink(sink), m_decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
    // A named encoding is settled from the start: neither a mark nor a guess replaces it later.
    if (encoding) {
        m_encoding = *encoding;
        m_decided = true;
    }
    m_buffer.resize(kReadBytes);
}

// Moves the unread bytes to the front and reads behind them, so any pointer into m_buffer is stale
// afterwards. It returns 0 both at the end of the source and when the buffer is full; only a read
// of 0 bytes sets m_eof.
qsizetype LineReader::fill()
{
    if (m_at > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_at, static_cast<size_t>(m_end - m_at));
        m_end -= m_at;
        m_at = 0;
    }
    if (m_eof || m_end == m_buffer.size())
        return 0;
    const qint64 got = m_source.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got == 0)
        m_eof = true;
    m_end += got;
    return got;
}

void LineReader::stop(qint64 line, const QString& why)
{
    m_stopped = true;
    m_sink.problem({line, why, Severity::Error, true});
}

void LineReader::begin()
{
    m_begun = true;
    // A source may give fewer bytes than asked for, so this repeats until the sample is large
    // enough or the source ends.
    while (m_end - m_at < kSampleBytes && !m_eof)
        fill();
    const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.constData());
    const qsizetype n = m_end;
    const auto mark = [&](Encoding e, int size) {
        if (!m_decided) {
            m_encoding = e;
            m_decided = true;
        }
        // The mark is skipped only when it agrees with the encoding in use. If windows-1251 was
        // named, a leading EF BB BF stays in the text and m_bom stays false.
        if (m_encoding == e) {
            m_at = size;
            m_bom = true;
        }
    };
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        mark(Encoding::Utf8, 3);
    else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        mark(Encoding::Utf16LE, 2);
    else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        mark(Encoding::Utf16BE, 2);
    if (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE) {
        // This decoder is made without the Stateless flag, so a unit or surrogate pair split
        // between two reads is completed by the next one.
        m_decoder = QStringDecoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        m_text = m_decoder.decode(QByteArrayView(m_buffer.constData() + m_at, m_end - m_at));
        // All buffered bytes are now in the decoder, so the buffer counts as empty and
        // refillText() may overwrite it from the start.
        m_at = m_end = 0;
        return;
    }
    if (m_decided)
        return;
    // Zero bytes: UTF-16 without its mark (zeros on one side of each pair), or no text at all.
    qsizetype zeros[2] = {0, 0};
    // In UTF-16 an ASCII character has one zero byte, on the same side each time: "1." is 31 00 2E
    // 00 in little-endian, with zeros at odd offsets only.
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == 0)
            ++zeros[i % 2];
    if (zeros[0] + zeros[1] == 0)
        return;
    if (zeros[0] + zeros[1] >= 4 && (zeros[0] == 0 || zeros[1] == 0))
        stop(0, QStringLiteral("похоже на UTF-16 без метки порядка байтов (BOM): назовите кодировку, "
                               "--encoding UTF-16LE или UTF-16BE"));
    else
        stop(0, QStringLiteral("в тексте нулевые байты: это не текст с вопросами (файл вопросов переводит "
                               "в текст команда export)"));
}

bool LineReader::next(TextLine& line)
{
    if (m_stopped)
        return false;
    if (!m_begun) {
        begin();
        if (m_stopped)
            return false;
    }
    return m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE ? nextUtf16(line)
                                                                              : nextBytes(line);
}

bool LineReader::nextBytes(TextLine& line)
{
    while (m_textAt == m_text.size()) {
        if (!nextChunk())
            return false;
    }
    const QChar* p = m_text.constData() + m_textAt;
    const qsizetype avail = m_text.size() - m_textAt;
    qsizetype len = 0;
    while (len < avail && p[len] != u'\n' && p[len] != u'\r')
        ++len;
    // Step over the line's end: two for CR LF, one for a lone CR or LF, none when the block ends
    // without one. nextChunk() does not cut between CR and LF, so a CR at the end of a block
    // stands alone.
    const qsizetype skip = len == avail                                                ? 0
                           : p[len] == u'\r' && len + 1 < avail && p[len + 1] == u'\n' ? 2
                                                                                       : 1;
    // The same line in the bytes, for where a byte is wrong: at the same place in a single-byte
    // text, to be looked for in UTF-8 only when the block held a wrong byte.
    QByteArrayView bytes;
    // Here one byte makes one character, so m_textAt is an offset into both m_text and m_chunk.
    // That also holds while the encoding is undecided, as the block is then pure ASCII.
    if (m_encoding != Encoding::Utf8 || !m_decided) {
        bytes = QByteArrayView(m_chunk.constData() + m_textAt, len);
    } else if (!m_chunkValid) {
        const char* b = m_chunk.constData() + m_chunkAt;
        const qsizetype bytesLeft = m_chunk.size() - m_chunkAt;
        const auto* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(bytesLeft)));
        qsizetype bytesLen = nl ? nl - b : bytesLeft;
        // CR is looked for only before the LF already found, so the nearer of the two ends the
        // line, as in the text. Neither byte occurs inside a UTF-8 sequence, so the byte lines and
        // the text lines stay in step.
        if (const auto* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<size_t>(bytesLen))))
            bytesLen = cr - b;
        bytes = QByteArrayView(b, bytesLen);
        m_chunkAt += bytesLen + skip;
    }
    ++m_number;
    if (std::max(len, bytes.size()) > kMaxLineBytes) {
        stop(m_number, QStringLiteral("строка длиннее %1 байт: это не текст с вопросами").arg(kMaxLineBytes));
        return false;
    }
    line.text = QStringView(p, len);
    line.number = m_number;
    line.broken = false;
    m_textAt += len + skip;
    const auto how = [this] {
        return m_bom       ? QStringLiteral("по метке BOM")
               : m_guessed ? QStringLiteral("определено по тексту")
                           : QStringLiteral("названо");
    };
    if (m_encoding == Encoding::Utf8) {
        // U+FFFD may also stand in the source itself, properly encoded as EF BF BD. The line is
        // reported only if its own bytes are not valid UTF-8.
        if (m_decided && !m_chunkValid && line.text.contains(QChar::ReplacementCharacter) &&
            !bytes.isValidUtf8()) {
            const qsizetype at = countUtf8(bytes).firstInvalid;
            m_sink.problem(
                {m_number, QStringLiteral("байт %1 строки (%2) не бывает в UTF-8, а текст прочитан как "
                                          "UTF-8 (%3); другую кодировку назовите: --encoding")
                               .arg(at + 1)
                               .arg(hexByte(static_cast<unsigned char>(bytes[at])), how())});
            line.broken = true;
        }
    } else if (m_guessed) {
        // A line of valid UTF-8 in what was taken for a single-byte text: the start misled the guess.
        bool high = false;
        // Lines of pure ASCII are common and prove nothing, so they skip the count.
        for (const char c : bytes)
            high |= static_cast<unsigned char>(c) >= 0x80;
        const Utf8Count c = high ? countUtf8(bytes) : Utf8Count{};
        // One valid pair can turn up by chance in a single-byte text, so it takes at least two
        // sequences and no wrong byte.
        if (c.invalid == 0 && c.valid >= 2) {
            m_sink.problem({m_number, QStringLiteral("строка похожа на UTF-8, а текст прочитан как %1 (%2); "
                                                     "назовите кодировку: --encoding")
                                          .arg(encodingName(m_encoding), how())});
            line.broken = true;
        }
    }
    return true;
}

bool LineReader::nextChunk()
{
    // Enough bytes for a block of whole lines.
    while (!m_eof && m_end < m_buffer.size())
        fill();
    for (;;) {
        // Taken anew on each round, because fill() moves the bytes.
        const char* p = m_buffer.constData() + m_at;
        const qsizetype avail = m_end - m_at;
        if (avail == 0 && m_eof)
            return false;
        qsizetype cut = -1;
        // Cutting at the last LF puts as many whole lines as possible in a block. Lone CRs are
        // tried only when the buffer holds no LF.
        if (const auto* nl = static_cast<const char*>(::memrchr(p, '\n', static_cast<size_t>(avail))))
            cut = nl - p + 1;
        else if (const auto* cr = static_cast<const char*>(
                     ::memrchr(p, '\r', static_cast<size_t>(m_eof || avail == 0 ? avail : avail - 1))))
            cut = cr - p + 1; // not the last byte: what follows it is known
        else if (m_eof)
            cut = avail;
        // No usable line end yet: read on, or give up once the unfinished line, number m_number +
        // 1, is over the limit.
        if (cut < 0) {
            if (avail > kMaxLineBytes) {
                stop(m_number + 1,
                     QStringLiteral("строка длиннее %1 байт: это не текст с вопросами").arg(kMaxLineBytes));
                return false;
            }
            fill();
            continue;
        }
        const QByteArrayView block(p, cut);
        if (!m_decided) {
            qsizetype high = 0;
            while (high < cut && static_cast<unsigned char>(block[high]) < 0x80)
                ++high;
            if (high < cut) {
                // Decided on what follows the first byte above ASCII; the lines before it read
                // the same in every encoding there is a choice of.
                m_encoding = guessEncoding(QByteArrayView(p + high, avail - high));
                m_decided = m_guessed = true;
            }
        }
        if (m_encoding == Encoding::Utf8) {
            // While undecided the block holds only ASCII, so Latin-1 gives the same text as UTF-8
            // would.
            m_text = m_decided ? QString::fromUtf8(block) : QString::fromLatin1(block);
            // A wrong byte decodes as U+FFFD: only then are lines looked at byte by byte.
            m_chunkValid = !m_text.contains(QChar::ReplacementCharacter);
        } else {
            const CodePage& cp = codePage(m_encoding);
            m_text.resize(cut);
            QChar* d = m_text.data();
            for (qsizetype i = 0; i < cut; ++i) {
                const auto b = static_cast<unsigned char>(block[i]);
                d[i] = QChar(b < 0x80 ? char16_t(b) : cp.upper[b - 0x80]);
            }
        }
        m_textAt = 0;
        // nextBytes() needs the original bytes to report a wrong one, and the next fill() may move
        // those in m_buffer, so the block is copied.
        m_chunk.resize(cut);
        std::memcpy(m_chunk.data(), p, static_cast<size_t>(cut));
        m_chunkAt = 0;
        m_at += cut;
        return true;
    }
}

bool LineReader::nextUtf16(TextLine& line)
{
    for (;;) {
        const QChar* p = m_text.constData() + m_textAt;
        const qsizetype avail = m_text.size() - m_textAt;
        // One unit more than the limit is looked at, so a line of exactly kMaxLineChars is still
        // accepted with its end.
        const qsizetype window = std::min(avail, kMaxLineChars + 1);
        qsizetype i = 0;
        while (i < window && p[i] != u'\n' && p[i] != u'\r')
            ++i;
        qsizetype len = i, skip = 1;
        if (i < window) {
            if (p[i] == u'\r') {
                // A CR that is the last unit decoded so far may be half of a CR LF. Without more
                // text the LF would count as an extra empty line.
                if (i + 1 == avail && !m_eof) {
                    refillText();
                    continue;
                }
                if (i + 1 < avail && p[i + 1] == u'\n')
                    skip = 2;
            }
        } else if (avail > kMaxLineChars) {
            stop(m_number + 1,
                 QStringLiteral("строка длиннее %1 знаков: это не текст с вопросами").arg(kMaxLineChars));
            return false;
        } else if (!m_eof) {
            refillText();
            continue;
        } else if (avail == 0) {
            // Nothing is left after the last line end, so a text that ends in a newline gives no
            // empty line after it.
            return false;
        } else {
            skip = 0;
        }
        line.text = QStringView(p, len);
        line.number = ++m_number;
        // hasError() speaks for the decoder, not for this line, so the line must also hold a
        // U+FFFD.
        line.broken = m_decoder.hasError() && line.text.contains(QChar::ReplacementCharacter);
        if (line.broken)
            m_sink.problem(
                {m_number,
                 QStringLiteral("неверная последовательность UTF-16 (%1)").arg(encodingName(m_encoding))});
        m_textAt += len + skip;
        return true;
    }
}

void LineReader::refillText()
{
    // Dropping the used text shifts the rest, so earlier line views and pointers into m_text no
    // longer hold.
    m_text.remove(0, m_textAt);
    m_textAt = 0;
    const qint64 got = m_source.read(m_buffer.data(), m_buffer.size());
    if (got == 0)
        m_eof = true;
    else
        m_text += m_decoder.decode(QByteArrayView(m_buffer.constData(), got));
}

} // namespace questions::formats
