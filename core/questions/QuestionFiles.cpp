// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionFiles.h"

#include "core/questions/QuestionSlot.h"
#include "core/questions/ReplacingWriter.h"

namespace questions {

std::vector<TQuestionRec> readAll(const QString& path, qint64* trailingBytes)
{
    QuestionSlot slot;
    slot.AttachName(path);
    slot.OpenExisting(kRecordSize);
    // The size is taken once: the whole records are read, and a last partial one only counted.
    const qint64 size = slot.size();
    std::vector<TQuestionRec> records(static_cast<std::size_t>(size / kRecordSize));
    for (TQuestionRec& rec : records)
        slot.ReadNext(rec);
    *trailingBytes = size % kRecordSize;
    slot.CloseSlot();
    return records;
}

void writeReplacing(const QString& path, const std::vector<TQuestionRec>& records)
{
    ReplacingWriter writer(path);
    for (const TQuestionRec& rec : records)
        writer.write(reinterpret_cast<const char*>(&rec), kRecordSize);
    writer.commit();
}

} // namespace questions
