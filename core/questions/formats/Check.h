// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the quiz would meet in a questions file, record by record: texts it reads differently
// from what they hold, questions that cannot be answered right, control characters, a part of a
// record at the end, more questions than it counts, and what its window cuts off on screen.

#include "core/questions/formats/Format.h"
#include "core/questions/formats/ScreenFit.h"

#include <vector>

namespace questions::formats {

class RecordCheck
{
public:
    explicit RecordCheck(const ScreenFit* fit = nullptr) : m_fit(fit) {}
    // The problems of question `number` (1-based): errors for what keeps the quiz from working
    // as the teacher meant, warnings for what its window shows cut off.
    void record(const TQuestionRec& record, qint64 number, ProblemSink& sink) const;
    void finish(qint64 count, qint64 trailingBytes, ProblemSink& sink) const;

    // The question's right answer as the teacher reads the key: "правильный ответ 2: «Москва»".
    static QString key(const TQuestionRec& record);
    // Whether the question can be answered right: it has a right answer, and that one has a text.
    static bool answerable(const TQuestionRec& record, QString* why);
    // Whether the native text form of the record reads back as the same record: it is answerable,
    // and holds no byte that the import refuses.
    static bool readsBack(const TQuestionRec& record, QString* why);

private:
    const ScreenFit* m_fit;
};

// The same for records in memory.
std::vector<Problem> check(const std::vector<TQuestionRec>& records, qint64 trailingBytes);

} // namespace questions::formats
