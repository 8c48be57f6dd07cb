// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Conversion.h"

#include "core/questions/formats/Gift.h"
#include "core/questions/formats/NativeMarks.h"
#include "core/questions/formats/NativeTextReader.h"
#include <QCoreApplication>

namespace questions::formats {
namespace {

// How far the form of a text is looked for before it is taken for the native one.
constexpr size_t kSniffLines = 200;
// The length is counted in QString characters, not bytes, and tested before a line is read, so the
// last line held may go past it.
constexpr qsizetype kSniffChars = 256 * 1024;

// Stands between the readers and the caller's sink. The line reader and the question reader both
// report to it, so decoding faults and question faults land in the same counts, and importText
// learns from the summary when to stop.
class Counter final : public RecordSink
{
public:
    Counter(const ImportOptions& options, ImportSummary& summary, RecordSink& out)
        : m_options(options), m_summary(summary), m_out(out)
    {
    }

    void problem(const Problem& p) override
    {
        // Other severities pass on uncounted, so a warning or a skipped kind of question does not
        // by itself make the import incomplete.
        if (p.severity == Severity::Error)
            ++m_summary.errors;
        // Both reading loops of importText test this flag, so a fatal problem ends the reading
        // once the current line is done.
        if (p.fatal)
            m_summary.stopped = true;
        m_out.problem(p);
    }

    void record(const TQuestionRec& rec, qint64 line) override
    {
        // A reader may still hand on a question from the line that raised the fatal problem; it is
        // neither counted nor stored.
        if (m_summary.stopped)
            return;
        // Tested before counting: the question that reaches the limit is kept, and the next one
        // ends the import. The report goes through this class's own problem(), which counts the
        // error and sets the stop.
        if (m_summary.imported == kQuizQuestionLimit && !m_options.allowMany) {
            problem({line,
                     QCoreApplication::translate(
                         "Formats",
                         "в тексте больше %1 вопросов, а опрос считает только до %1: дальше счёт начнётся с "
                         "нуля и оценка будет неверной (--allow-many запишет все)")
                         .arg(kQuizQuestionLimit),
                     Severity::Error, true});
            return;
        }
        // Counts good questions read, not those handed on. With one error after question 2 and no
        // skipBad, question 3 still raises this to 3, but the sink has only two.
        ++m_summary.imported;
        if (m_summary.errors == 0 || m_options.skipBad)
            m_out.record(rec, line);
    }

    void dropped(qint64 line, bool unsupported) override
    {
        ++(unsupported ? m_summary.unsupported : m_summary.bad);
        m_out.dropped(line, unsupported);
    }

private:
    const ImportOptions& m_options;
    ImportSummary& m_summary;
    RecordSink& m_out;
};

// A line read while the form was still unknown. It owns its text, so it can be given to the reader
// after later lines have been read.
struct HeldLine
{
    QString text;
    qint64 number;
    bool broken;
};

// Tallies problems on their way to the caller's sink. Whatever is not an Error counts as a
// warning.
class Count final : public CheckSink
{
public:
    Count(CheckSink& out, CheckSummary& summary) : m_out(out), m_summary(summary) {}
    void problem(const Problem& p) override
    {
        ++(p.severity == Severity::Error ? m_summary.errors : m_summary.warnings);
        m_out.problem(p);
    }
    void key(qint64 number, const QString& key) override { m_out.key(number, key); }

private:
    CheckSink& m_out;
    CheckSummary& m_summary;
};

} // namespace

// Case does not matter. Guess has no name here, so an unknown name gives an empty result rather
// than a guess.
std::optional<TextForm> textFormNamed(QStringView name)
{
    const QString n = name.toString().toLower();
    // The names --format takes, in either language: not translated.
    if (n == u"text" || n == u"текст")
        return TextForm::Native;
    if (n == u"aiken")
        return TextForm::Aiken;
    if (n == u"gift")
        return TextForm::Gift;
    return std::nullopt;
}

// Works in three steps: read ahead until the form is known, replay the held lines to that form's
// reader, then stream the rest straight from the source. The summary is filled along the way by
// the counter.
ImportSummary importText(ByteSource& text, const ImportOptions& options, RecordSink& sink)
{
    ImportSummary summary;
    summary.skipBad = options.skipBad;
    Counter counter(options, summary, sink);
    LineReader lines(text, options.encoding, counter);
    TextLine line;

    // The form: the first sign that only one of them shows decides.
    TextForm form = options.form;
    std::vector<HeldLine> held;
    if (form == TextForm::Guess) {
        summary.formGuessed = true;
        bool weakGift = false;
        bool labels = false;
        qsizetype chars = 0;
        // Reading comes last in the condition: once a form is found or a limit is reached, no
        // further line is taken from the source, where it would be lost to the reader.
        while (form == TextForm::Guess && held.size() < kSniffLines && chars < kSniffChars &&
               lines.next(line)) {
            held.push_back({line.text.toString(), line.number, line.broken});
            chars += line.text.size();
            bool strong = false;
            // GIFT is tried first. A weak sign, such as a line ending in "{", is only remembered,
            // so a later answer line can still make the text native.
            if (looksLikeGift(line.text, &strong)) {
                weakGift = true;
                if (strong)
                    form = TextForm::Gift;
            } else if (looksLikeAnswerLine(line.text)) {
                form = TextForm::Native;
            } else if (labelOf(trimmed(line.text))) {
                labels = true; // answers without their answer line yet: a text of ours, with faults
            }
        }
        // An empty text is not reported here; it goes on to the native reader.
        if (form == TextForm::Guess && !weakGift && !labels && !held.empty()) {
            // Nothing of any form it knows: reading on would report every line as a fault.
            const bool xml = trimmed(held.front().text).startsWith(u"<?xml") ||
                             trimmed(held.front().text).startsWith(u"<quiz");
            // The extra next() only chooses the wording: if another line follows, the message
            // speaks of the first lines, else of the whole text. Using up that line does no harm,
            // as the import returns here.
            counter.problem(
                {0,
                 QCoreApplication::translate(
                     "Formats", "это не Aiken, не GIFT и не свой текст вопросов: %1 нет ни строки "
                                "«ANSWER:» («ОТВЕТ:»), ни ответов GIFT в «{…}»%2")
                     .arg(lines.next(line)
                              ? QCoreApplication::translate("Formats", "в первых %1 строках").arg(held.size())
                              : QCoreApplication::translate("Formats", "в нём"),
                          xml ? QCoreApplication::translate("Formats",
                                                            " (это XML: выгрузите банк вопросов с платформы "
                                                            "в формате GIFT или Aiken)")
                              : QString()),
                 Severity::Error, true});
            summary.form = QCoreApplication::translate("Formats", "неизвестный");
            summary.encoding = lines.encoding();
            summary.encodingGuessed = lines.guessed();
            summary.byteOrderMark = lines.byteOrderMark();
            return summary;
        }
        // Without a deciding sign, a weak GIFT sign outweighs answer labels; labels alone leave
        // the text native.
        if (form == TextForm::Guess)
            form = weakGift ? TextForm::Gift : TextForm::Native;
    }

    const ParseOptions parse{options.allowCut, options.fit};
    std::unique_ptr<QuestionReader> reader;
    // Not owning: `reader` keeps the object alive. Null means the text is GIFT, which the form's
    // name below relies on.
    NativeTextReader* native = nullptr;
    if (form == TextForm::Gift) {
        reader = Gift().reader(parse, counter);
    } else {
        // The last argument is true only when the caller named Aiken, since guessing never yields
        // that form.
        auto r = std::make_unique<NativeTextReader>(parse, counter, form == TextForm::Aiken);
        native = r.get();
        reader = std::move(r);
    }
    // The stop is tested before the first line too, as a fatal problem may have come up while
    // reading ahead.
    for (const HeldLine& h : held) {
        if (summary.stopped)
            break;
        reader->line(h.text, h.number, h.broken);
    }
    held.clear();
    while (!summary.stopped && lines.next(line))
        reader->line(line.text, line.number, line.broken);
    // After a stop, a question still open is left alone instead of being completed from a partial
    // text.
    if (!summary.stopped)
        reader->finish();

    // A native text is called Aiken if it was named so, or if it proved plain and gave at least
    // one question.
    summary.form = !native ? QStringLiteral("GIFT")
                   : form == TextForm::Aiken || (native->plainAiken() && summary.imported)
                       ? QStringLiteral("Aiken")
                       : QCoreApplication::translate("Formats", "текст");
    // Taken after reading, because the encoding may be settled only at the first byte above ASCII.
    summary.encoding = lines.encoding();
    summary.encodingGuessed = lines.guessed();
    summary.byteOrderMark = lines.byteOrderMark();
    return summary;
}

// Forces skipBad so that the counter hands on records after an error too, then puts the caller's
// choice back so that complete() answers for it. A fatal problem still ends the reading.
ImportResult importBytes(QByteArrayView text, const ImportOptions& options)
{
    ImportResult result;
    ImportOptions all = options;
    all.skipBad = true;
    Collector sink(result);
    MemorySource source(text);
    result.summary = importText(source, all, sink);
    result.summary.skipBad = options.skipBad;
    return result;
}

ExportSummary exportRecords(ByteSource& records, const QuestionFormat& form, BlockWriter& out,
                            ProblemSink& sink)
{
    ExportSummary summary;
    RecordReader reader(records);
    qint64 number = 0;
    QString why;
    while (const TQuestionRec* rec = reader.next()) {
        ++number;
        QByteArray& buffer = out.buffer();
        const qsizetype before = buffer.size();
        // Goes by questions written, not records read: if record 1 is refused, record 2 opens the
        // output without a blank line.
        if (summary.written > 0)
            buffer += '\n';
        if (form.write(*rec, buffer, &why)) {
            ++summary.written;
            // Only a warning: the question stays in the output.
            if (!RecordCheck::readsBack(*rec, &why))
                sink.problem(
                    {0,
                     QCoreApplication::translate("Formats", "вопрос %1: %2; import его обратно не примет")
                         .arg(number)
                         .arg(why),
                     Severity::Warning});
        } else {
            // Takes back the separator added above, so a refused record leaves no trace.
            buffer.truncate(before);
            ++summary.refused;
            sink.problem(
                {0, QCoreApplication::translate("Formats", "вопрос %1 не записан: %2").arg(number).arg(why)});
        }
        // Reached once a record, when the buffer ends at a whole question.
        out.mark();
    }
    summary.trailingBytes = reader.trailingBytes();
    return summary;
}

CheckSummary checkRecords(ByteSource& records, const ScreenFit* fit, CheckSink& sink)
{
    CheckSummary summary;
    Count count(sink, summary);
    RecordReader reader(records);
    const RecordCheck check(fit);
    while (const TQuestionRec* rec = reader.next()) {
        ++summary.count;
        // The key goes out before the problems of the same question.
        count.key(summary.count, RecordCheck::key(*rec));
        check.record(*rec, summary.count, count);
    }
    // Needs the total and the leftover bytes, so it follows the loop; its problems pass through
    // the tally as well.
    check.finish(summary.count, reader.trailingBytes(), count);
    return summary;
}

} // namespace questions::formats
