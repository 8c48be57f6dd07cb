// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Format.h"

namespace questions::formats {

void Collector::problem(const Problem& p)
{
    m_out.problems.push_back(p);
    // Kept in step with `problems`, one entry each: a problem reported after two records stores 2,
    // which lets a caller merge both lists in text order.
    m_out.recordsBefore.push_back(m_out.records.size());
}

void Collector::record(const TQuestionRec& r, qint64 line)
{
    m_out.records.push_back(r);
    m_out.recordLines.push_back(line);
}

void Collector::dropped(qint64, bool)
{
    ++m_out.dropped;
}

std::vector<Problem> ParseResult::only(Severity severity) const
{
    std::vector<Problem> out;
    for (const Problem& p : problems)
        if (p.severity == severity)
            out.push_back(p);
    return out;
}

bool ParseResult::hasErrors() const
{
    return !only(Severity::Error).empty();
}

ParseResult readText(const QuestionFormat& format, const QString& text, const ParseOptions& options)
{
    ParseResult out;
    Collector sink(out);
    // The reader reports into `sink`, which fills `out`, so both are declared before it.
    const auto reader = format.reader(options, sink);
    // Lines end at LF, CRLF or a lone CR.
    qint64 number = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        // Blank lines are handed on as empty views, since they can end a question, and they count
        // in the numbering.
        reader->line(QStringView(text).sliced(start, end - start), ++number, false);
        // Steps over the CR of a CRLF: in "a\r\nb", `end` goes from 1 to 2 and the next line
        // starts at 3, with no empty line between.
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    // Lets the reader complete a last question that no blank line closed.
    reader->finish();
    return out;
}

QByteArray writeText(const QuestionFormat& format, const std::vector<TQuestionRec>& records,
                     std::vector<QString>* refused)
{
    QByteArray out;
    QString why;
    for (const TQuestionRec& r : records) {
        const qsizetype before = out.size();
        if (!out.isEmpty())
            out += '\n'; // a blank line between questions, for the reader's eye
        if (!format.write(r, out, &why)) {
            // Removes the separator too, so a refused record leaves no gap.
            out.truncate(before);
            if (refused)
                refused->push_back(why);
        }
    }
    return out;
}

} // namespace questions::formats
