// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Output.h"

#include "core/runtime/Failures.h"
#include "tools/Command.h"

#include <cstdio>

namespace tools {

// Passes bytes to stdout or to a ReplacingWriter, and keeps a writer's failure in m_failure
// instead of letting it out. Opening can already fail, so a caller asks ready() first, then calls
// write() as often as needed and commit() once at the end.
Output::Output(const QString& file) : m_file(file)
{
    if (file.isEmpty())
        return;
    try {
        m_writer =
            std::make_unique<questions::ReplacingWriter>(file, questions::ReplacingWriter::Locking::None);
    } catch (const Exception& e) {
        m_failure = e.message();
    }
}

bool Output::ready() const
{
    return m_file.isEmpty() || m_writer || refused();
}

void Output::write(QByteArrayView bytes)
{
    if (m_file.isEmpty()) {
        std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout);
        return;
    }
    // After a failure later pieces are dropped, so the first message is kept and commit() cannot
    // put a file with a gap in place.
    if (!m_writer || !m_failure.isEmpty())
        return;
    try {
        m_writer->write(bytes.data(), bytes.size());
    } catch (const Exception& e) {
        m_failure = e.message();
    }
}

bool Output::commit()
{
    if (m_file.isEmpty())
        return true;
    if (m_writer && m_failure.isEmpty()) {
        try {
            m_writer->commit();
            return true;
        } catch (const Exception& e) {
            m_failure = e.message();
        }
    }
    return refused();
}

bool Output::refused() const
{
    print(stderr, QStringLiteral("quiz-results: %1\n").arg(m_failure));
    return false;
}

} // namespace tools
