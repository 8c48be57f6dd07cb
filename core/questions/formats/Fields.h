// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the readers and writers of every format share about the record's texts: windows-1251 by
// table, the escaped form of what a text line cannot hold, wrapping a long question over the four
// question lines, and putting a finished question into a record.

#include "core/questions/formats/Format.h"
#include "core/questions/formats/ScreenFit.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

namespace questions::formats {

// The stored bytes that a text line cannot show as themselves: control characters and the one
// byte windows-1251 leaves unassigned.
const std::array<bool, 256>& escapedBytes();

bool isBlank(QChar c); // a blank or a tab
QStringView trimmed(QStringView text);

// The bytes a record stores for a text field. With `escapes`, "\x{HH}" stands for the byte HH.
// A tab inside the text is stored as a blank. False, with the reason, for a character that the
// record cannot hold.
bool toStored(QStringView text, bool escapes, QByteArray& out, QString* why);
QString fromStored(QByteArrayView bytes);
void fromStored(QByteArrayView bytes, QString& out);
inline QByteArrayView storedView(const Text70& field)
{
    return QByteArrayView(reinterpret_cast<const char*>(field.chars.data()), storedLength(field));
}
// The field in the native text form: UTF-8, escaped where needed, so that reading it back gives
// the same bytes (a blank at either end too). `out` has room for 6 bytes a stored byte; returns
// how many it wrote.
qsizetype escapeInto(char* out, QByteArrayView stored);
// The field as plain UTF-8 (3 bytes a stored byte at most); -1 when it holds a byte that must be
// escaped.
qsizetype plainInto(char* out, QByteArrayView stored);
bool appendPlain(QByteArray& out, QByteArrayView stored);

struct SourceLine
{
    QByteArray bytes; // as the record stores them, possibly longer than a field
    qint64 line;
};

// A question as a reader found it, before it goes into a record.
struct DraftQuestion
{
    qint64 firstLine = 0;
    std::vector<SourceLine> lines;   // at most four
    std::vector<SourceLine> answers; // at most five
    int right = 0;                   // 1-based
};

// Wraps the question lines longer than 70 at word boundaries so that the question fills at most
// four lines: preferring lines the quiz window shows whole when `fit` is given, and never cutting
// a word that fits on a line of its own. False, reported to `sink`, when it does not fit.
bool wrapQuestion(const std::vector<SourceLine>& lines, qint64 firstLine, const ScreenFit* fit,
                  std::vector<SourceLine>& out, ProblemSink& sink);

// Puts the question into `record`, reporting what stops it (a long answer, unless cutting is
// allowed) or what the quiz window will cut off. False when it is not stored.
bool buildRecord(const DraftQuestion& question, const ParseOptions& options, ProblemSink& sink,
                 TQuestionRec& record);

// Warnings for each field of a stored record that the quiz window cuts off; `where` starts each.
void screenWarnings(const TQuestionRec& record, const ScreenFit& fit, const QString& where, qint64 line,
                    ProblemSink& sink);

} // namespace questions::formats
