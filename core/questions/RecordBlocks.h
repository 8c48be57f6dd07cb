// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Questions files read and written by the commands in large blocks of whole records: moving one
// record per system call, as the windows' file slot does, would cost the commands a quarter of
// their time.

#include "core/questions/InputFile.h"
#include "core/questions/QuestionRec.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace questions {

constexpr qsizetype kBlockBytes = 1 << 20;

class RecordReader
{
public:
    explicit RecordReader(ByteSource& source);
    // The next whole record, or nullptr at the end; a last part of a record is only counted.
    const TQuestionRec* next();
    qint64 trailingBytes() const { return m_trailing; }

private:
    ByteSource& m_source;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    qint64 m_trailing = 0;
    TQuestionRec m_record;
};

// Collects output and hands it on in blocks of about kBlockBytes, each ending at a whole record
// or line. In the background, a thread of its own hands the blocks on, so that the system's
// copying of one overlaps making the next; a failure there comes back from the next flush() or
// from finish().
class BlockWriter
{
public:
    using Sink = std::function<void(const char* data, qint64 size)>;
    explicit BlockWriter(Sink sink, bool background = false);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;
    // Drops what was not handed on yet.
    ~BlockWriter();
    QByteArray& buffer() { return m_buffer; }
    void add(const TQuestionRec& record)
    {
        m_buffer.append(reinterpret_cast<const char*>(&record), kRecordSize);
    }
    // Hands the buffer on when it is full; call after each whole record or line.
    void mark()
    {
        if (m_buffer.size() >= kBlockBytes)
            flush();
    }
    void flush();
    // Everything handed on: call before the output is made final.
    void finish();

private:
    struct Worker;
    Sink m_sink;
    QByteArray m_buffer;
    std::unique_ptr<Worker> m_worker;
};

} // namespace questions
