#pragma once
// Questions as plain text, one block per question, blocks separated by blank lines:
//
//   Сколько будет 2 + 2?          up to four question lines
//   A) 3                          answers labelled A-E, А-Д or 1-5, then ")" or "."
//   B) 4
//   ANSWER: B                     or "ОТВЕТ:", with a letter or a number
//
// A "\" at the start of a question line is dropped: "\" alone is an empty question line, and
// "\A) ..." a question line that starts like an answer. One blank after an answer's label
// belongs to the label; any further blanks are part of the text.

#include "questions/formats/Format.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace questions::formats {

// UTF-8 (with or without a byte-order mark) or windows-1251, told apart by whether the bytes
// are valid UTF-8.
QString decodeText(const QByteArray& bytes);

ParseResult parse(const QString& text, ParseOptions options = {});

// The text form of the records, in UTF-8 with LF line ends.
QByteArray format(const std::vector<TQuestionRec>& records);

// The same as one of the formats behind QuestionFormat.
class NativeText final : public QuestionFormat
{
public:
    QString name() const override;
    ParseResult read(const QString& text, ParseOptions options) const override;
    QByteArray write(const std::vector<TQuestionRec>& records) const override;
};

// What the quiz would meet in a questions file of these records and a trailing part of a record.
std::vector<Problem> check(const std::vector<TQuestionRec>& records, qint64 trailingBytes);

} // namespace questions::formats
