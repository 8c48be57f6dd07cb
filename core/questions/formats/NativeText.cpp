// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/NativeText.h"

#include "core/questions/formats/NativeTextReader.h"

#include <QCoreApplication>

namespace questions::formats {

// Gives the plain-text form its shown name and a fresh NativeTextReader per call, and runs whole
// texts through the shared readText and writeText with a temporary NativeText; the reader keeps a
// reference to the sink, which must outlive it.
QString NativeText::name() const
{
    return QCoreApplication::translate("Formats", "текст");
}

std::unique_ptr<QuestionReader> NativeText::reader(const ParseOptions& options, RecordSink& sink) const
{
    return std::make_unique<NativeTextReader>(options, sink);
}

ParseResult parse(const QString& text, ParseOptions options)
{
    return readText(NativeText(), text, options);
}

QByteArray format(const std::vector<TQuestionRec>& records)
{
    return writeText(NativeText(), records);
}

} // namespace questions::formats
