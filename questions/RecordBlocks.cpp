#include "questions/RecordBlocks.h"

#include <cstring>

namespace questions {
namespace {
constexpr qsizetype kRecordsPerBlock = kBlockBytes / kRecordSize;
} // namespace

RecordReader::RecordReader(ByteSource& source) : m_source(source)
{
    m_buffer.resize(kRecordsPerBlock * kRecordSize);
}

const TQuestionRec* RecordReader::next()
{
    if (m_end - m_at < kRecordSize && !m_eof) {
        // Keep the part of a record left over and fill the block behind it; a pipe may hand
        // over less than was asked for.
        std::memmove(m_buffer.data(), m_buffer.constData() + m_at, static_cast<size_t>(m_end - m_at));
        m_end -= m_at;
        m_at = 0;
        while (m_end < m_buffer.size()) {
            const qint64 got = m_source.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (got == 0) {
                m_eof = true;
                break;
            }
            m_end += got;
        }
    }
    if (m_end - m_at < kRecordSize) {
        m_trailing = m_end - m_at;
        return nullptr;
    }
    std::memcpy(&m_record, m_buffer.constData() + m_at, kRecordSize);
    m_at += kRecordSize;
    return &m_record;
}

BlockWriter::BlockWriter(Sink sink) : m_sink(std::move(sink))
{
    m_buffer.reserve(kBlockBytes + 64 * 1024);
}

void BlockWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    m_sink(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0); // keeps the room for the next block
}

} // namespace questions
