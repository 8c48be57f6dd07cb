// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One question record of the questions file: 640 bytes, every value a single byte.
//
//   offset  bytes  field
//        0     71  QuestionLine1 .. QuestionLine4 (at 0, 71, 142, 213)
//      284     71  Answer1 .. Answer5 (at 284, 355, 426, 497, 568)
//      639      1  RightAnswer (1 to 5 names Answer1 to Answer5)
//
// A text field is a length byte (0 to 70) and 70 windows-1251 characters, of which the first
// `length` count; the rest is filler, zero in records the editor writes.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kTextCapacity = 70;
constexpr int kRecordSize = 640;
constexpr int kAnswerCount = 5;
constexpr int kQuestionLineCount = 4;
// The quiz counts questions in 16 bits: past this it starts again from 0.
constexpr qint64 kQuizQuestionLimit = 65535;

struct Text70
{
    std::uint8_t length;
    std::array<std::uint8_t, kTextCapacity> chars;
};

struct TQuestionRec
{
    Text70 QuestionLine1;
    Text70 QuestionLine2;
    Text70 QuestionLine3;
    Text70 QuestionLine4;
    Text70 Answer1;
    Text70 Answer2;
    Text70 Answer3;
    Text70 Answer4;
    Text70 Answer5;
    std::uint8_t RightAnswer;

    // The question lines (0..3) and answers (0..4) by index, in file order.
    Text70& questionLine(int index);
    const Text70& questionLine(int index) const;
    Text70& answer(int index);
    const Text70& answer(int index) const;
};

static_assert(sizeof(Text70) == 71);
static_assert(sizeof(TQuestionRec) == kRecordSize, "a record is exactly 640 bytes");
static_assert(offsetof(TQuestionRec, QuestionLine1) == 0);
static_assert(offsetof(TQuestionRec, QuestionLine2) == 71);
static_assert(offsetof(TQuestionRec, QuestionLine3) == 142);
static_assert(offsetof(TQuestionRec, QuestionLine4) == 213);
static_assert(offsetof(TQuestionRec, Answer1) == 284);
static_assert(offsetof(TQuestionRec, Answer2) == 355);
static_assert(offsetof(TQuestionRec, Answer3) == 426);
static_assert(offsetof(TQuestionRec, Answer4) == 497);
static_assert(offsetof(TQuestionRec, Answer5) == 568);
static_assert(offsetof(TQuestionRec, RightAnswer) == 639);
static_assert(alignof(TQuestionRec) == 1, "no padding anywhere in the record");

// A length byte above 70 lies outside the format; such a text is read as its first 70 characters.
int storedLength(const Text70& field);

// Stores the first 70 bytes and zero-fills the rest of the field.
void storeBytes(Text70& field, QByteArrayView bytes);
QByteArray storedBytes(const Text70& field);

// The same through windows-1251: a character it cannot hold is stored as "?".
void storeText(Text70& field, const QString& text);
QString storedText(const Text70& field);

const std::uint8_t* recordBytes(const TQuestionRec& rec);
TQuestionRec zeroRecord();
