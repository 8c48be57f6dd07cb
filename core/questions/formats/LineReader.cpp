// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/LineReader.h"

#include <QCoreApplication>
#include <array>
#include <cstring>

namespace questions::formats {
namespace {

// Cuts the bytes of a source into decoded, numbered lines. The first next() runs begin(), which
// fills the buffer, looks for a byte order mark and so picks the path: nextUtf16() scans text that
// a decoder appends to, while nextBytes() takes lines out of blocks of whole lines made by
// nextChunk(). Both hand out views into m_text, with m_textAt marking how far it is used, so
// refilling m_text ends the life of the line given before. An encoding neither named nor marked is
// guessed at the first block that holds a byte above ASCII. After stop() no more lines come.
constexpr qsizetype kSampleBytes = 64 * 1024;
// Must stay well above kMaxLineBytes: nextChunk() relies on an unfinished line of allowed length
// leaving room in the buffer to read on.
constexpr qsizetype kReadBytes = 1 << 20;
constexpr qsizetype kMaxLineChars = kMaxLineBytes / 2;

QString hexByte(unsigned char b)
{
    // toUpper() raises the "x" as well, so it is put back: 0xab goes "0xab", "0XAB", "0xAB".
    return QStringLiteral("0x%1")
        .arg(b, 2, 16, QChar(u'0'))
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

} // namespace

LineReader::LineReader(ByteSource& source, std::optional<Encoding> encoding, ProblemSink& sink)
    : m_source(source), m_sink(sink), m_decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
    // A named encoding counts as decided from the start, so neither a byte order mark nor the
    // guess in nextChunk() can replace it.
    if (encoding) {
        m_encoding = *encoding;
        m_decided = true;
    }
    m_buffer.resize(kReadBytes);
}

qsizetype LineReader::fill()
{
    // The unread bytes move to the front so that the free room lies behind them. Pointers into
    // m_buffer taken before a call are stale after it.
    if (m_at > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_at, static_cast<size_t>(m_end - m_at));
        m_end -= m_at;
        m_at = 0;
    }
    // A full buffer returns 0 without setting m_eof. Asking the source for zero bytes instead
    // would give 0 too, and that would pass for the end of the text.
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
    // One read may bring less than was asked for, so reading goes on until the sample is there or
    // the text ends.
    while (m_end - m_at < kSampleBytes && !m_eof)
        fill();
    const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.constData());
    const qsizetype n = m_end;
    // Takes the mark's encoding only when none was named. The mark is skipped only when it agrees
    // with the encoding in use; under a different named encoding its bytes stay in the text.
    const auto mark = [&](Encoding e, int size) {
        if (!m_decided) {
            m_encoding = e;
            m_decided = true;
        }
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
        m_decoder = QStringDecoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        // The bytes read so far all go to the decoder, and the buffer is emptied: from here on it
        // is only the landing place for reads in refillText().
        decodeUtf16(m_buffer.constData() + m_at, m_end - m_at);
        m_at = m_end = 0;
        return;
    }
    if (m_decided)
        return;
    // Zero bytes: UTF-16 without its mark (zeros on one side of each pair), or no text at all.
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] == 0)
            ++zeros[i % 2];
    // No zero bytes: m_encoding stays UTF-8 but undecided, and nextChunk() makes the choice later.
    if (zeros[0] + zeros[1] == 0)
        return;
    // Latin letters in UTF-16LE have their zero in the second byte: "AB" is 41 00 42 00, so zeros
    // gather at odd offsets and none at even ones. At least four on one side are wanted before the
    // message speaks of UTF-16; fewer, or zeros on both sides, count as no text.
    if (zeros[0] + zeros[1] >= 4 && (zeros[0] == 0 || zeros[1] == 0))
        stop(0, QCoreApplication::translate(
                    "Formats", "похоже на UTF-16 без метки порядка байтов (BOM): назовите кодировку, "
                               "--encoding UTF-16LE или UTF-16BE"));
    else
        stop(0, QCoreApplication::translate(
                    "Formats", "в тексте нулевые байты: это не текст с вопросами (файл вопросов переводит "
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

// Takes the next line out of the decoded block and, where wrong bytes must be found, the same line
// out of the raw block. m_textAt and m_chunkAt have to move over the same lines.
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
    // 0 for a last line without a line end, 2 for CRLF, 1 for a lone LF or CR. A CRLF is not split
    // between blocks, because nextChunk() does not cut after a CR whose next byte is still unread.
    const qsizetype skip = len == avail                                                ? 0
                           : p[len] == u'\r' && len + 1 < avail && p[len + 1] == u'\n' ? 2
                                                                                       : 1;
    // The same line in the bytes, for where a byte is wrong: at the same place in a single-byte
    // text, to be looked for in UTF-8 only when the block held a wrong byte.
    QByteArrayView bytes;
    if (m_encoding != Encoding::Utf8 || !m_decided) {
        bytes = QByteArrayView(m_chunk.constData() + m_textAt, len);
    } else if (!m_chunkValid) {
        // Characters and bytes do not run in step in UTF-8 (a Cyrillic letter is one character and
        // two bytes), so the line is found again by its end. The line end is ASCII, so the same
        // skip serves both.
        const char* b = m_chunk.constData() + m_chunkAt;
        const qsizetype bytesLeft = m_chunk.size() - m_chunkAt;
        const auto* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(bytesLeft)));
        qsizetype bytesLen = nl ? nl - b : bytesLeft;
        if (const auto* cr = static_cast<const char*>(std::memchr(b, '\r', static_cast<size_t>(bytesLen))))
            bytesLen = cr - b;
        bytes = QByteArrayView(b, bytesLen);
        m_chunkAt += bytesLen + skip;
    }
    ++m_number;
    if (std::max(len, bytes.size()) > kMaxLineBytes) {
        stop(m_number,
             QCoreApplication::translate("Formats", "строка длиннее %1 байт: это не текст с вопросами")
                 .arg(kMaxLineBytes));
        return false;
    }
    line.text = QStringView(p, len);
    line.number = m_number;
    line.broken = false;
    m_textAt += len + skip;
    const auto how = [this] {
        return m_bom       ? QCoreApplication::translate("Formats", "по метке BOM")
               : m_guessed ? QCoreApplication::translate("Formats", "определено по тексту")
                           : QCoreApplication::translate("Formats", "названо");
    };
    if (m_encoding == Encoding::Utf8) {
        // U+FFFD may also stand in the source as a proper character, so the bytes themselves are
        // checked before the line is called broken.
        if (m_decided && !m_chunkValid && line.text.contains(QChar::ReplacementCharacter) &&
            !bytes.isValidUtf8()) {
            const qsizetype at = countUtf8(bytes).firstInvalid;
            m_sink.problem(
                {m_number, QCoreApplication::translate(
                               "Formats", "байт %1 строки (%2) не бывает в UTF-8, а текст прочитан как "
                                          "UTF-8 (%3); другую кодировку назовите: --encoding")
                               .arg(at + 1)
                               .arg(hexByte(static_cast<unsigned char>(bytes[at])), how())});
            line.broken = true;
        }
    } else if (m_guessed) {
        // A line of valid UTF-8 in what was taken for a single-byte text: the start misled the guess.
        bool high = false;
        for (const char c : bytes)
            high |= static_cast<unsigned char>(c) >= 0x80;
        const Utf8Count c = high ? countUtf8(bytes) : Utf8Count{};
        // A single valid sequence is not enough to doubt the guess, since two letters of a
        // single-byte text can form one by chance.
        if (c.invalid == 0 && c.valid >= 2) {
            m_sink.problem({m_number, QCoreApplication::translate(
                                          "Formats", "строка похожа на UTF-8, а текст прочитан как %1 (%2); "
                                                     "назовите кодировку: --encoding")
                                          .arg(encodingName(m_encoding), how())});
            line.broken = true;
        }
    }
    return true;
}

// Decodes the next block, which ends at a line end or at the end of the text, into m_text. What
// follows the cut stays in m_buffer: of "ab\ncd\nef" the block takes 6 bytes, and "ef" waits for
// more.
bool LineReader::nextChunk()
{
    // Enough bytes for a block of whole lines.
    while (!m_eof && m_end < m_buffer.size())
        fill();
    for (;;) {
        const char* p = m_buffer.constData() + m_at;
        const qsizetype avail = m_end - m_at;
        if (avail == 0 && m_eof)
            return false;
        qsizetype cut = -1;
        // LF is looked for first; a lone CR serves as the line end only when the bytes at hand
        // hold no LF.
        if (const auto* nl = static_cast<const char*>(::memrchr(p, '\n', static_cast<size_t>(avail))))
            cut = nl - p + 1;
        else if (const auto* cr = static_cast<const char*>(
                     ::memrchr(p, '\r', static_cast<size_t>(m_eof || avail == 0 ? avail : avail - 1))))
            cut = cr - p + 1; // not the last byte: what follows it is known
        else if (m_eof)
            cut = avail;
        if (cut < 0) {
            if (avail > kMaxLineBytes) {
                stop(m_number + 1, QCoreApplication::translate(
                                       "Formats", "строка длиннее %1 байт: это не текст с вопросами")
                                       .arg(kMaxLineBytes));
                return false;
            }
            // At most kMaxLineBytes are pending here, so fill() finds room once it has moved them
            // to the front. The loop then takes its pointer afresh.
            fill();
            continue;
        }
        const QByteArrayView block(p, cut);
        // A block that is pure ASCII leaves the question open for the next one.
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
            // The block ends at a line end, so a multi-byte character is not torn between two
            // blocks.
            m_text = m_decided ? QString::fromUtf8(block) : QString::fromLatin1(block);
            // A wrong byte decodes as U+FFFD: only then are lines looked at byte by byte.
            m_chunkValid = !m_text.contains(QChar::ReplacementCharacter);
        } else {
            // One character for each byte, which lets nextBytes() use the same offset in both:
            // byte 0xC0 becomes upper[64] at its own place.
            const std::array<char16_t, 128>& upper = upperHalf(m_encoding);
            m_text.resize(cut);
            QChar* d = m_text.data();
            for (qsizetype i = 0; i < cut; ++i) {
                const auto b = static_cast<unsigned char>(block[i]);
                d[i] = QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
            }
        }
        m_textAt = 0;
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
        // One character more than the limit is scanned, so a line of exactly kMaxLineChars still
        // finds its line end.
        const qsizetype window = std::min(avail, kMaxLineChars + 1);
        qsizetype i = 0;
        while (i < window && p[i] != u'\n' && p[i] != u'\r')
            ++i;
        qsizetype len = i, skip = 1;
        if (i < window) {
            if (p[i] == u'\r') {
                // The CR is the last character decoded so far. An LF may follow in the next read,
                // and taking the CR alone would then give an extra empty line.
                if (i + 1 == avail && !m_eof) {
                    refillText();
                    continue;
                }
                if (i + 1 < avail && p[i + 1] == u'\n')
                    skip = 2;
            }
        } else if (avail > kMaxLineChars) {
            stop(m_number + 1,
                 QCoreApplication::translate("Formats", "строка длиннее %1 знаков: это не текст с вопросами")
                     .arg(kMaxLineChars));
            return false;
        } else if (!m_eof) {
            refillText();
            continue;
        } else if (avail == 0) {
            return false;
        } else {
            skip = 0;
        }
        line.text = QStringView(p, len);
        line.number = ++m_number;
        // hasError() speaks of the decoder, not of this line; the replacement character tells
        // which line the error fell in.
        line.broken = (m_decoder.hasError() || m_halfUnit) && line.text.contains(QChar::ReplacementCharacter);
        if (line.broken)
            m_sink.problem(
                {m_number, QCoreApplication::translate("Formats", "неверная последовательность UTF-16 (%1)")
                               .arg(encodingName(m_encoding))});
        m_textAt += len + skip;
        return true;
    }
}

void LineReader::refillText()
{
    // Drops the lines already given out and keeps the unfinished one, so the caller must take its
    // pointer and scan again.
    m_text.remove(0, m_textAt);
    m_textAt = 0;
    const qint64 got = m_source.read(m_buffer.data(), m_buffer.size());
    if (got == 0)
        m_eof = true;
    // Called even when nothing was read: this is how a half unit at the very end gets its
    // replacement character.
    decodeUtf16(m_buffer.constData(), got);
}

void LineReader::decodeUtf16(const char* bytes, qsizetype size)
{
    // The decoder keeps its state between calls, so a character split over two reads comes out
    // whole.
    m_text += m_decoder.decode(QByteArrayView(bytes, size));
    m_utf16Bytes += size;
    // The decoder keeps an odd last byte for a next one that never comes: it is a wrong byte.
    if (m_eof && m_utf16Bytes % 2 != 0 && !m_halfUnit) {
        m_text += QChar::ReplacementCharacter;
        m_halfUnit = true;
    }
}

} // namespace questions::formats
