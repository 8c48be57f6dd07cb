// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionRec.h"

#include "core/runtime/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {
// Reaches the record's text fields by index and moves text in and out of them. The tables of
// member pointers turn an index into a field; the store functions cut to 70 bytes and the stored
// functions never read past them, whatever the length byte says. Text passes through windows-1251,
// one byte a character.
constexpr Text70 TQuestionRec::*kQuestionLines[kQuestionLineCount] = {
    &TQuestionRec::QuestionLine1, &TQuestionRec::QuestionLine2, &TQuestionRec::QuestionLine3,
    &TQuestionRec::QuestionLine4};
constexpr Text70 TQuestionRec::*kAnswers[kAnswerCount] = {&TQuestionRec::Answer1, &TQuestionRec::Answer2,
                                                          &TQuestionRec::Answer3, &TQuestionRec::Answer4,
                                                          &TQuestionRec::Answer5};
} // namespace

Text70& TQuestionRec::questionLine(int index)
{
    // The index is not checked: 0 to 3 here, 0 to 4 for answers.
    return this->*kQuestionLines[index];
}

const Text70& TQuestionRec::questionLine(int index) const
{
    return this->*kQuestionLines[index];
}

Text70& TQuestionRec::answer(int index)
{
    return this->*kAnswers[index];
}

const Text70& TQuestionRec::answer(int index) const
{
    return this->*kAnswers[index];
}

int storedLength(const Text70& field)
{
    return std::min<int>(field.length, kTextCapacity);
}

void storeBytes(Text70& field, QByteArrayView bytes)
{
    const auto n = static_cast<std::size_t>(std::min<qsizetype>(bytes.size(), kTextCapacity));
    field.length = static_cast<std::uint8_t>(n);
    // Cleared first, so that a shorter text leaves nothing of a longer one behind it.
    field.chars.fill(0);
    std::memcpy(field.chars.data(), bytes.data(), n);
}

QByteArray storedBytes(const Text70& field)
{
    return QByteArray(reinterpret_cast<const char*>(field.chars.data()), storedLength(field));
}

void storeText(Text70& field, const QString& text)
{
    storeBytes(field, runtime::toCp1251(text));
}

QString storedText(const Text70& field)
{
    return runtime::fromCp1251(storedBytes(field));
}

const std::uint8_t* recordBytes(const TQuestionRec& rec)
{
    return reinterpret_cast<const std::uint8_t*>(&rec);
}

TQuestionRec zeroRecord()
{
    TQuestionRec rec;
    // The fields have no initial values of their own. RightAnswer becomes 0, which names no
    // answer.
    std::memset(&rec, 0, sizeof rec);
    return rec;
}
