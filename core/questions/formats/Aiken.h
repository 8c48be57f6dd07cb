// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Aiken form that learning platforms import and export: a question on one line, its answers
// "A) ..." to "E) ...", then "ANSWER: X". Reading is the native text form's, which reads every
// Aiken file; writing joins the question's lines with a blank, leaves out empty answers (letters
// follow the answers that remain) and names the right one by its Latin letter.

#include "core/questions/formats/Format.h"

namespace questions::formats {

class Aiken final : public QuestionFormat
{
public:
    QString name() const override;
    std::unique_ptr<QuestionReader> reader(const ParseOptions& options, RecordSink& sink) const override;
    // Refuses a question Aiken cannot say: no text, no right answer with a text, a control
    // character, or a question text that an importer would take for an answer.
    bool write(const TQuestionRec& record, QByteArray& out, QString* why) const override;
};

} // namespace questions::formats
