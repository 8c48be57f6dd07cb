/*
 * Gives indexed access to the text fields of a question record and converts them between
 * Windows-1251 bytes and QString. Text passes through storeBytes and storedBytes, which both hold
 * the length within kTextCapacity.
 */
#include "questions/QuestionRec.h"

#include "runtime/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {
// The order here defines the indexes: 0 is QuestionLine1. The accessors do not check the index, so
// callers must stay below kQuestionLineCount or kAnswerCount.
constexpr TShortString70 TQuestionRec::*kQuestionLines[kQuestionLineCount] = {
    &TQuestionRec::QuestionLine1, &TQuestionRec::QuestionLine2, &TQuestionRec::QuestionLine3,
    &TQuestionRec::QuestionLine4};
constexpr TShortString70 TQuestionRec::*kAnswers[kAnswerCount] = {
    &TQuestionRec::Answer1, &TQuestionRec::Answer2, &TQuestionRec::Answer3, &TQuestionRec::Answer4,
    &TQuestionRec::Answer5};
} // namespace

TShortString70& TQuestionRec::questionLine(int index)
{
    return this->*kQuestionLines[index];
}

const TShortString70& TQuestionRec::questionLine(int index) const
{
    return this->*kQuestionLines[index];
}

TShortString70& TQuestionRec::answer(int index)
{
    return this->*kAnswers[index];
}

const TShortString70& TQuestionRec::answer(int index) const
{
    return this->*kAnswers[index];
}

// The length byte may come from a file and exceed the capacity; the limit keeps reads inside
// Chars.
int storedLength(const TShortString70& field)
{
    return std::min<int>(field.Length, kTextCapacity);
}

// Longer input is cut without notice. Unused bytes become zero, so equal texts give equal fields.
// `bytes` must not view this same field, which is cleared before the copy.
void storeBytes(TShortString70& field, QByteArrayView bytes)
{
    const auto n = static_cast<std::size_t>(std::min<qsizetype>(bytes.size(), kTextCapacity));
    field.Length = static_cast<std::uint8_t>(n);
    field.Chars.fill(0);
    std::memcpy(field.Chars.data(), bytes.data(), n);
}

QByteArray storedBytes(const TShortString70& field)
{
    return QByteArray(reinterpret_cast<const char*>(field.Chars.data()), storedLength(field));
}

void storeText(TShortString70& field, const QString& text)
{
    storeBytes(field, rt::toCp1251(text));
}

QString storedText(const TShortString70& field)
{
    return rt::fromCp1251(storedBytes(field));
}

const std::uint8_t* recordBytes(const TQuestionRec& rec)
{
    return reinterpret_cast<const std::uint8_t*>(&rec);
}

TQuestionRec zeroRecord()
{
    TQuestionRec rec;
    std::memset(&rec, 0, sizeof rec);
    return rec;
}
