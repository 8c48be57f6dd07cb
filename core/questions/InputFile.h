// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the teacher's commands read from, a block at a time: a file they were named, standard
// input, or (in tests) memory.

#include <QByteArrayView>
#include <QString>

namespace questions {

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to `max` bytes into `into`; 0 only at the end. Fails with an Exception naming the cause.
    virtual qint64 read(char* into, qint64 max) = 0;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) {}
    qint64 read(char* into, qint64 max) override;

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// A regular file, or a pipe ("-" is standard input). Anything else is refused when it is opened:
// a device or a folder would be read for ever, or not at all.
class InputFile final : public ByteSource
{
public:
    // Fails with EInOutError when the file cannot be opened, as the file slot does, and with an
    // Exception when it is neither a regular file nor a pipe.
    explicit InputFile(const QString& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    qint64 read(char* into, qint64 max) override;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_ownFd = false;
};

} // namespace questions
