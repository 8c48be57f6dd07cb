// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the output of a quiz-results command goes: the screen, or a file put in its place only
// once it is whole, as quiz-questions writes: never over a device or a FIFO, nor through a link
// another account may have put.

#include "core/questions/ReplacingWriter.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace tools {

class Output
{
public:
    // An empty `file` is standard output.
    explicit Output(const QString& file);
    // False, with the message printed, when the file cannot be written.
    bool ready() const;
    // A failure is kept until commit() reports it.
    void write(QByteArrayView bytes);
    // Puts the file in place; false, with the message printed, when it was not written whole.
    bool commit();

private:
    bool refused() const;

    QString m_file;
    std::unique_ptr<questions::ReplacingWriter> m_writer;
    QString m_failure;
};

} // namespace tools
