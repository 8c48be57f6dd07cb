#pragma once
// What every text form of a questions file shares: the records it yields, the problems it reports
// by line, and one reader/writer interface, so that a new format is a new file beside the others.

#include "questions/QuestionRec.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace questions::formats {

struct Problem
{
    int line; // 1-based; 0 when the problem is not on a line
    QString what;
};

struct ParseResult
{
    std::vector<TQuestionRec> records;
    std::vector<Problem> problems; // nothing may be written while there is one
};

struct ParseOptions
{
    bool allowCut = false; // store the first 70 characters of a longer text instead of refusing it
};

class QuestionFormat
{
public:
    virtual ~QuestionFormat() = default;
    // The format's name as the teacher's commands print it.
    virtual QString name() const = 0;
    virtual ParseResult read(const QString& text, ParseOptions options) const = 0;
    // The records as text in UTF-8 with LF line ends.
    virtual QByteArray write(const std::vector<TQuestionRec>& records) const = 0;
};

} // namespace questions::formats
