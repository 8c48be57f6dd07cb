// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GIFT form of learning platforms, read only. A question is a block of lines ended by a blank
// line (or, leniently, by the line that closes its answers):
//
//   // a comment                         dropped
//   ::Title:: [html]Question text {      title and markup dropped
//     =right answer #feedback            "=" the right answer, "~" a wrong one; feedback dropped
//     ~%50%wrong answer                  partial credit dropped
//   }
//
// Single-answer multiple choice becomes a record; text after the answers makes it a
// missing-word question, stored with "_____" where the answers stood. Every other kind (true or
// false, short answer, matching, numerical, essay, several right answers, description) is
// skipped with its line and kind. "\~ \= \# \{ \} \: \\" stand for the character, "\n" for a
// line break.

#include "core/questions/formats/Format.h"

namespace questions::formats {

class Gift final : public QuestionFormat
{
public:
    QString name() const override;
    std::unique_ptr<QuestionReader> reader(const ParseOptions& options, RecordSink& sink) const override;
    // Not written: the teacher's commands export to Aiken, which every platform also imports.
    bool write(const TQuestionRec& record, QByteArray& out, QString* why) const override;
};

// Whether a line is one that only GIFT has: a title, a comment, a category, answers in braces.
// `strong` is set for the signs that no other form of questions text shows.
bool looksLikeGift(QStringView line, bool* strong);

} // namespace questions::formats
