// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Questions as plain text, the form teachers type and learning platforms know as Aiken, with
// room for what a record holds beyond it:
//
//   Сколько будет 2 + 2?          up to four question lines; a longer line is wrapped over them
//   A) 3                          answers labelled A-E, А-Д or 1-5, then ")" or "."
//   B) 4
//   ANSWER: B                     or "ОТВЕТ:", with a label of the question or a number
//
// The answer line ends a question; blank lines are allowed anywhere. Blanks and tabs around a
// line, a label or the text after it are not part of the text. A "\" at the start of a question
// line is dropped: "\" alone is an empty question line, and "\A) ..." a question line that starts
// like an answer. "\x{HH}" stands for the stored byte HH: a control character, or a blank at
// either end of a text. Latin and Cyrillic letters that look alike (A/А, B/В, C/С, E/Е) are the
// same label.

#include "core/questions/formats/Format.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace questions::formats {

// Read by NativeTextReader (NativeTextReader.cpp), written in NativeTextWriter.cpp.
class NativeText final : public QuestionFormat
{
public:
    QString name() const override;
    std::unique_ptr<QuestionReader> reader(const ParseOptions& options, RecordSink& sink) const override;
    bool write(const TQuestionRec& record, QByteArray& out, QString* why) const override;
};

// The same through whole texts, for tests and tools that have the text in memory.
ParseResult parse(const QString& text, ParseOptions options = {});
QByteArray format(const std::vector<TQuestionRec>& records);

} // namespace questions::formats
