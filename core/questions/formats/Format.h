// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every text form of a questions file shares: the problems it reports by line, and one
// reader/writer interface, so that a new format is a new file beside the others.
//
// Readers stream: they are handed the text a line at a time and hand on each record as soon as
// its question is complete, so a text of any size is read in the same small memory.

#include "core/questions/QuestionRec.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace questions::formats {

class ScreenFit;

enum class Severity
{
    Error,       // the question (or the whole text) cannot be read as it stands
    Unsupported, // a question of a kind a record cannot hold; skipped, not an error
    Warning,     // read, but not as the text says (cut) or not as the quiz will show it
    Note,        // something the text holds that the record has no room for, dropped
};

struct Problem
{
    qint64 line; // 1-based; 0 when the problem is not on a line
    QString what;
    Severity severity = Severity::Error;
    bool fatal = false; // reading stopped here
};

// Where a reader's findings go, in the order of the text.
class ProblemSink
{
public:
    virtual ~ProblemSink() = default;
    virtual void problem(const Problem& problem) = 0;
};

// Where a reader hands on what it read, and an import what it keeps (Conversion.h).
class RecordSink : public ProblemSink
{
public:
    // A question read whole; `line` is where it starts.
    virtual void record(const TQuestionRec& record, qint64 line) = 0;
    // A question that was not read (after its problems were reported); `unsupported` when it is
    // of a kind that a record cannot hold rather than a faulty one. A sink of an import may leave
    // it out: the import's summary counts them.
    virtual void dropped(qint64 line, bool unsupported)
    {
        (void)line;
        (void)unsupported;
    }
};

struct ParseOptions
{
    bool allowCut = false;          // store the first 70 characters of a longer answer
    const ScreenFit* fit = nullptr; // the quiz window's measure, when the caller has one
};

class QuestionReader
{
public:
    virtual ~QuestionReader() = default;
    // One line of the text without its line end; `broken` when it could not be decoded
    // faithfully (reported already): the question it belongs to is not stored.
    virtual void line(QStringView text, qint64 number, bool broken = false) = 0;
    // The text has ended.
    virtual void finish() = 0;
};

class QuestionFormat
{
public:
    virtual ~QuestionFormat() = default;
    // The format's name as the teacher's commands print it.
    virtual QString name() const = 0;
    virtual std::unique_ptr<QuestionReader> reader(const ParseOptions& options, RecordSink& sink) const = 0;
    // Appends the record as text (UTF-8, LF line ends) to `out`; false, with the reason in `why`
    // and nothing appended, when the format cannot say this record.
    virtual bool write(const TQuestionRec& record, QByteArray& out, QString* why) const = 0;
};

// A whole text read at once, for tests, tools and the workspace's preview, which have the text in
// memory or show it whole.
struct ParseResult
{
    std::vector<TQuestionRec> records;
    std::vector<qint64> recordLines; // the line each record's question starts on
    std::vector<Problem> problems;
    // For each problem, how many records came before it: the order the text gave them in.
    std::vector<size_t> recordsBefore;
    int dropped = 0;

    // The problems of this severity, in text order.
    std::vector<Problem> only(Severity severity) const;
    bool hasErrors() const;
};

// Keeps all that a reader or an import hands on in a ParseResult.
class Collector final : public RecordSink
{
public:
    explicit Collector(ParseResult& out) : m_out(out) {}
    void problem(const Problem& problem) override;
    void record(const TQuestionRec& record, qint64 line) override;
    void dropped(qint64 line, bool unsupported) override;

private:
    ParseResult& m_out;
};

ParseResult readText(const QuestionFormat& format, const QString& text, const ParseOptions& options = {});
// Every record that the format can say, and the reasons for those it cannot.
QByteArray writeText(const QuestionFormat& format, const std::vector<TQuestionRec>& records,
                     std::vector<QString>* refused = nullptr);

} // namespace questions::formats
