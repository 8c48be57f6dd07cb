/*
 * Wraps a QSaveFile: the constructor opens a temporary file, write() appends to it and commit()
 * renames it over the target, with a failed step thrown as an Exception.
 */
#include "questions/ReplacingWriter.h"

#include "runtime/Failures.h"

#include <QFileInfo>
#include <QSaveFile>

namespace questions {

struct ReplacingWriter::State
{
    QSaveFile file;
};

ReplacingWriter::ReplacingWriter(const QString& target) : m_target(target), m_state(std::make_unique<State>())
{
    m_state->file.setFileName(target);
    if (!m_state->file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(target, m_state->file.errorString()));
}

// Defined here because unique_ptr needs the complete State to delete it.
ReplacingWriter::~ReplacingWriter() = default;

void ReplacingWriter::write(const char* data, qint64 size)
{
    // A short count fails too.
    if (m_state->file.write(data, size) != size)
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(m_target, m_state->file.errorString()));
}

void ReplacingWriter::commit()
{
    if (!m_state->file.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(m_target, m_state->file.errorString()));
}

} // namespace questions
