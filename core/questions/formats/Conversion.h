// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work of the teacher's text commands, streamed: a text is read, decoded and parsed a line at
// a time and each question handed on as it is complete; a questions file is read in blocks of
// records and each written out as text at once. Memory stays the same whatever the size.

#include "core/questions/InputFile.h"
#include "core/questions/RecordBlocks.h"
#include "core/questions/formats/Check.h"
#include "core/questions/formats/Format.h"
#include "core/questions/formats/LineReader.h"

#include <optional>

namespace questions::formats {

enum class TextForm
{
    Guess,
    Native, // also every Aiken text
    Aiken,  // named so: held to what platforms' Aiken importers take
    Gift,
};

std::optional<TextForm> textFormNamed(QStringView name);

struct ImportOptions
{
    std::optional<Encoding> encoding; // named by the teacher; else detected
    TextForm form = TextForm::Guess;
    bool skipBad = false;   // keep the good questions when some are bad
    bool allowCut = false;  // cut an answer longer than 70 instead of refusing it
    bool allowMany = false; // more questions than the quiz counts
    const ScreenFit* fit = nullptr;
};

struct ImportSummary
{
    QString form; // "Aiken", "текст" or "GIFT"
    bool formGuessed = false;
    Encoding encoding = Encoding::Utf8;
    bool encodingGuessed = false;
    bool byteOrderMark = false;
    qint64 imported = 0;
    qint64 bad = 0;         // questions with a problem, not imported
    qint64 unsupported = 0; // questions of a kind a record cannot hold, skipped
    qint64 errors = 0;      // problems of severity Error
    bool stopped = false;   // reading ended early for a problem that ends it
    bool skipBad = false;

    // Whether the records handed on make the new questions file.
    bool complete() const { return !stopped && imported > 0 && (errors == 0 || skipBad); }
};

// The records go to `sink` only while the import can still be complete: once a problem makes it
// fail, they stop.
ImportSummary importText(ByteSource& text, const ImportOptions& options, RecordSink& sink);

// The same for a text in memory: every record read (also those after a problem) and every
// problem, for tests and benchmarks.
struct ImportResult : ParseResult
{
    ImportSummary summary;
};
ImportResult importBytes(QByteArrayView text, const ImportOptions& options = {});

struct ExportSummary
{
    qint64 written = 0;
    qint64 refused = 0; // records the format cannot say, reported and left out
    qint64 trailingBytes = 0;
};

// Each record of the questions file in `form`, a blank line between questions.
ExportSummary exportRecords(ByteSource& records, const QuestionFormat& form, BlockWriter& out,
                            ProblemSink& sink);

class CheckSink : public ProblemSink
{
public:
    virtual void key(qint64 number, const QString& key) = 0;
};

struct CheckSummary
{
    qint64 count = 0;
    qint64 errors = 0;
    qint64 warnings = 0;
};

CheckSummary checkRecords(ByteSource& records, const ScreenFit* fit, CheckSink& sink);

} // namespace questions::formats
