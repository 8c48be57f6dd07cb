// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the text import (every encoding and form), the text writers and the
// file check: nothing may crash, and what is written must read back as it was:
// - every question read, written in the native form and read again, is the same record;
// - every question the Aiken form can say reads back with the same texts;
// - the bytes taken as records, when the native form can say them, read back the same.

#include "core/questions/formats/Aiken.h"
#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/Fields.h"
#include "core/questions/formats/NativeText.h"

#include <cstring>
#include <vector>

namespace {

using namespace questions::formats;

// A window that fits 40 characters a line, so that wrapping by width is taken too.
class FortyColumns final : public ScreenFit
{
public:
    Overflow overflow(QStringView text, Field) const override
    {
        return text.size() > 40
                   ? Overflow{static_cast<int>(text.size() - 40) * 8, static_cast<int>(text.size() - 40)}
                   : Overflow{};
    }
};

[[noreturn]] void fail()
{
    __builtin_trap();
}

ImportResult readBack(const QByteArray& text)
{
    ImportOptions options;
    options.encoding = Encoding::Utf8;
    options.form = TextForm::Native;
    return importBytes(text, options);
}

QByteArray bytesOf(const TQuestionRec& rec)
{
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// A record as the file would be read through its lengths: the stored texts and the right answer.
TQuestionRec normalised(const TQuestionRec& rec)
{
    TQuestionRec out = zeroRecord();
    for (int i = 0; i < kQuestionLineCount; ++i)
        storeBytes(out.questionLine(i), storedBytes(rec.questionLine(i)));
    for (int i = 0; i < kAnswerCount; ++i)
        storeBytes(out.answer(i), storedBytes(rec.answer(i)));
    out.RightAnswer = rec.RightAnswer;
    return out;
}

void nativeRoundTrip(const std::vector<TQuestionRec>& records)
{
    const QByteArray text = writeText(NativeText(), records);
    const ImportResult back = readBack(text);
    if (back.hasErrors() || back.records.size() != records.size())
        fail();
    for (size_t i = 0; i < records.size(); ++i)
        if (bytesOf(back.records[i]) != bytesOf(records[i]))
            fail();
}

QString words(const TQuestionRec& rec, bool question)
{
    QString all;
    for (int i = 0; i < (question ? kQuestionLineCount : kAnswerCount); ++i)
        all += u' ' + fromStored(storedBytes(question ? rec.questionLine(i) : rec.answer(i)));
    return all.simplified();
}

void aikenRoundTrip(const std::vector<TQuestionRec>& records)
{
    for (const TQuestionRec& rec : records) {
        QByteArray text;
        QString why;
        // Aiken has no escapes: a "\\" is the text's own, which the native reader may take for one.
        if (!Aiken().write(rec, text, &why) || text.contains('\\'))
            continue;
        const ImportResult back = readBack(text);
        if (back.records.size() != 1) {
            // Only a question text that wraps into too many lines may fail to come back.
            if (back.problems.empty())
                fail();
            continue;
        }
        const TQuestionRec& b = back.records[0];
        if (words(b, true) != words(rec, true) || words(b, false) != words(rec, false) ||
            fromStored(storedBytes(b.answer(b.RightAnswer - 1))).trimmed() !=
                fromStored(storedBytes(rec.answer(rec.RightAnswer - 1))).trimmed())
            fail();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The last byte picks the options, so that every seed reads as it stands.
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    static const FortyColumns fit;
    ImportOptions options;
    options.form = static_cast<TextForm>(pick % 3);
    if ((pick >> 2) % 8 < 6)
        options.encoding = static_cast<Encoding>((pick >> 2) % 8);
    options.allowCut = (pick & 0x20) != 0;
    options.fit = (pick & 0x40) ? &fit : nullptr;
    const ImportResult read = importBytes(bytes, options);
    nativeRoundTrip(read.records);
    aikenRoundTrip(read.records);

    std::vector<TQuestionRec> records;
    for (size_t at = 0; at + sizeof(TQuestionRec) <= size; at += sizeof(TQuestionRec)) {
        TQuestionRec rec;
        std::memcpy(&rec, data + at, sizeof rec);
        records.push_back(rec);
    }
    std::vector<TQuestionRec> sayable;
    QString why;
    for (const TQuestionRec& rec : records)
        if (RecordCheck::readsBack(rec, &why))
            sayable.push_back(normalised(rec));
    nativeRoundTrip(sayable);
    aikenRoundTrip(sayable);
    (void)check(records, static_cast<qint64>(size % sizeof(TQuestionRec)));
    return 0;
}
