// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/RecordBlocks.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace questions {
namespace {
// Moves question records between memory and a byte source or sink in blocks of about one MiB. The
// reader refills one buffer and copies records out of it one at a time. The writer collects output
// in a buffer and passes it to the sink, either directly or through a worker thread that takes
// full blocks by swapping buffers under a mutex. Output is complete only after finish(), since
// destruction drops what still waits.
constexpr qsizetype kRecordsPerBlock = kBlockBytes / kRecordSize;
} // namespace

RecordReader::RecordReader(ByteSource& source) : m_source(source)
{
    m_buffer.resize(kRecordsPerBlock * kRecordSize);
}

// The pointer leads to the reader's single record, so the following call overwrites what it shows.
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

struct BlockWriter::Worker
{
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray pending; // a full block for the thread
    bool hasPending = false;
    bool busy = false; // the thread is handing a block on
    bool quit = false;
    std::exception_ptr error;
    std::thread thread;

    void run(const Sink& sink)
    {
        QByteArray block;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return hasPending || quit; });
                // Woken without a block means quit; a block that is still pending would be written
                // first.
                if (!hasPending)
                    return;
                std::swap(block, pending); // the block it wrote last becomes the next to fill
                hasPending = false;
                busy = true;
            }
            changed.notify_all();
            try {
                sink(block.constData(), block.size());
            } catch (...) {
                // The thread ends here, so the error stays set and frees callers that would
                // otherwise wait for it forever.
                const std::lock_guard lock(mutex);
                error = std::current_exception();
                busy = false;
                changed.notify_all();
                return;
            }
            block.resize(0);
            {
                const std::lock_guard lock(mutex);
                busy = false;
            }
            changed.notify_all();
        }
    }
};

BlockWriter::BlockWriter(Sink sink, bool background) : m_sink(std::move(sink))
{
    m_buffer.reserve(kBlockBytes + 64 * 1024);
    if (background) {
        m_worker = std::make_unique<Worker>();
        m_worker->thread = std::thread([this] { m_worker->run(m_sink); });
    }
}

BlockWriter::~BlockWriter()
{
    if (!m_worker)
        return;
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->quit = true;
        // Clearing this makes the thread quit without writing the waiting block; one already in
        // the sink is finished before join() returns.
        m_worker->hasPending = false;
    }
    m_worker->changed.notify_all();
    m_worker->thread.join();
}

void BlockWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (!m_worker) {
        m_sink(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0); // keeps the room for the next block
        return;
    }
    Worker& w = *m_worker;
    {
        std::unique_lock lock(w.mutex);
        // At most one block waits, so a slow sink holds the producer back here instead of letting
        // memory grow.
        w.changed.wait(lock, [&w] { return !w.hasPending || w.error; });
        if (w.error)
            std::rethrow_exception(w.error);
        std::swap(w.pending, m_buffer);
        w.hasPending = true;
    }
    w.changed.notify_all();
    m_buffer.resize(0);
    // The first swap brings back the worker's empty array, which has no room reserved yet.
    if (m_buffer.capacity() < kBlockBytes)
        m_buffer.reserve(kBlockBytes + 64 * 1024);
}

void BlockWriter::finish()
{
    flush();
    if (!m_worker)
        return;
    Worker& w = *m_worker;
    std::unique_lock lock(w.mutex);
    // An empty slot is not enough: the last block may still be in the sink, and may still fail
    // there.
    w.changed.wait(lock, [&w] { return (!w.hasPending && !w.busy) || w.error; });
    if (w.error)
        std::rethrow_exception(w.error);
}

} // namespace questions
