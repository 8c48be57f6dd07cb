// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A questions text cut into decoded lines as it is read, in the encoding named, marked or
// guessed (core/questions/formats/EncodingGuess.h). A byte that is not valid in the encoding
// decided on is reported with its line, never read as something else.

#include "core/questions/InputFile.h"
#include "core/questions/formats/EncodingGuess.h"
#include "core/questions/formats/Format.h"

#include <QString>
#include <QStringDecoder>
#include <optional>

namespace questions::formats {

// No line of any questions text comes near this: a longer one means the input is not one.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

struct TextLine
{
    QStringView text; // valid until the next line is asked for
    qint64 number;
    bool broken; // held a byte the encoding does not allow (reported)
};

class LineReader
{
public:
    // `encoding` named by the teacher overrides every guess.
    LineReader(ByteSource& source, std::optional<Encoding> encoding, ProblemSink& sink);

    // The next line without its line end (LF, CRLF or CR); false at the end of the text, or when
    // reading stopped for a problem that ends it (reported as fatal).
    bool next(TextLine& line);
    bool stopped() const { return m_stopped; }

    Encoding encoding() const { return m_encoding; }
    bool byteOrderMark() const { return m_bom; }
    // Decided from the text itself, rather than named or marked; false while it was all ASCII.
    bool guessed() const { return m_guessed; }
    bool decided() const { return m_decided; }

private:
    void begin();
    qsizetype fill();
    void stop(qint64 line, const QString& why);
    void refillText();
    void decodeUtf16(const char* bytes, qsizetype size);
    bool nextBytes(TextLine& line);
    bool nextUtf16(TextLine& line);
    bool nextChunk();

    ByteSource& m_source;
    ProblemSink& m_sink;
    Encoding m_encoding = Encoding::Utf8;
    bool m_decided = false;
    bool m_guessed = false;
    bool m_bom = false;
    bool m_begun = false;
    bool m_eof = false;
    bool m_stopped = false;
    qint64 m_number = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    QStringDecoder m_decoder; // UTF-16 only
    qint64 m_utf16Bytes = 0;  // given to the decoder: an odd count at the end leaves half a unit
    bool m_halfUnit = false;  // that half, decoded as a replacement character
    // A block of whole lines as read and as decoded, and how far each has been cut into lines.
    QByteArray m_chunk;
    qsizetype m_chunkAt = 0;
    bool m_chunkValid = true; // no line of it needs looking at for a wrong byte
    QString m_text;
    qsizetype m_textAt = 0;
};

} // namespace questions::formats
