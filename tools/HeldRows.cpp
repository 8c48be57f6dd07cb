// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/HeldRows.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>

namespace tools {

// Moves the buffered rows to the end of a temporary file, created on the first call. From then on
// m_file tells replay to read from the file. The buffer is emptied only after a complete write; a
// short one throws.
void HeldRows::spill()
{
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            throw Exception(QCoreApplication::translate("quiz-results", "не создать временный файл: %1")
                                .arg(m_file->errorString()));
    }
    if (m_file->write(m_buffer.data(), static_cast<qint64>(m_buffer.size())) !=
        static_cast<qint64>(m_buffer.size()))
        throw Exception(QCoreApplication::translate("quiz-results", "не записать временный файл: %1")
                            .arg(m_file->errorString()));
    m_buffer.clear();
}

} // namespace tools
