// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole questions files, read through a file slot and written through a ReplacingWriter.

#include "core/questions/QuestionRec.h"

#include <QString>
#include <vector>

namespace questions {

// Every whole record in file order; `trailingBytes` gets the size of a last, partial record. The
// file is opened for reading only. Fails with EInOutError as the slot does.
std::vector<TQuestionRec> readAll(const QString& path, qint64* trailingBytes);

// Replaces `path` with a file of the records, whole or not at all (core/questions/ReplacingWriter.h).
// Fails with a ReplaceError; `path` is then as it was.
void writeReplacing(const QString& path, const std::vector<TQuestionRec>& records);

} // namespace questions
