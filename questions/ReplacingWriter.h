#pragma once
// Writes a new version of a file beside it and puts it in the old one's place only when it is
// whole, so a reader never meets a half-written file and a failure leaves the old one as it was.

#include <QByteArray>
#include <QString>
#include <memory>

namespace questions {

class ReplacingWriter
{
public:
    // Starts the new version of `target` (which need not exist yet). Fails with an Exception
    // naming the real cause.
    explicit ReplacingWriter(const QString& target);
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;
    // Without commit(), the new version is dropped and the target stays as it was.
    ~ReplacingWriter();

    // Appends to the new version; fails with an Exception naming the real cause.
    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Puts the new version, flushed to disk, in the target's place.
    void commit();

    const QString& target() const { return m_target; }

private:
    struct State;
    QString m_target;
    std::unique_ptr<State> m_state;
};

} // namespace questions
