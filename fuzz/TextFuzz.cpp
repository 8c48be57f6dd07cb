// Feeds arbitrary bytes to the text reader, the text writer and the file check: nothing may
// crash, and whatever reads without a problem must read back the same after writing.

#include "questions/formats/NativeText.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = questions::formats::parse(questions::formats::decodeText(bytes));
    if (parsed.problems.empty()) {
        const auto again = questions::formats::parse(
            questions::formats::decodeText(questions::formats::format(parsed.records)));
        if (!again.problems.empty() || again.records.size() != parsed.records.size())
            __builtin_trap();
        for (size_t i = 0; i < parsed.records.size(); ++i)
            if (std::memcmp(&parsed.records[i], &again.records[i], sizeof(TQuestionRec)) != 0)
                __builtin_trap();
    }
    std::vector<TQuestionRec> records;
    for (size_t at = 0; at + sizeof(TQuestionRec) <= size; at += sizeof(TQuestionRec)) {
        TQuestionRec rec;
        std::memcpy(&rec, data + at, sizeof rec);
        records.push_back(rec);
    }
    (void)questions::formats::format(records);
    (void)questions::formats::check(records, static_cast<qint64>(size % sizeof(TQuestionRec)));
    return 0;
}
