#pragma once
// Whole questions files, read and written through a file slot.

#include "questions/QuestionRec.h"

#include <QString>
#include <vector>

namespace questions {

// Every whole record in file order; `trailingBytes` gets the size of a last, partial record.
// Fails with EInOutError as the slot does.
std::vector<TQuestionRec> readAll(const QString& path, qint64* trailingBytes);

// Writes the records to a new file beside `path` and renames it over `path` only when every
// record is on disk, so a reader never meets a half-written file. Fails with an Exception;
// `path` is then as it was.
void writeReplacing(const QString& path, const std::vector<TQuestionRec>& records);

} // namespace questions
