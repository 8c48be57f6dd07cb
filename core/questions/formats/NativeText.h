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

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/Format.h"
#include "core/questions/formats/SignFolds.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace questions::formats {

class NativeText final : public QuestionFormat
{
public:
    QString name() const override;
    std::unique_ptr<QuestionReader> reader(const ParseOptions& options, RecordSink& sink) const override;
    bool write(const TQuestionRec& record, QByteArray& out, QString* why) const override;
};

// The reader of this form, which also tells whether every question kept to what the Aiken
// importers of learning platforms read.
class BlockReader final : public QuestionReader
{
public:
    // `aikenOnly`: the text is named Aiken, whose importers refuse a question of one answer.
    BlockReader(const ParseOptions& options, RecordSink& sink, bool aikenOnly = false);
    void line(QStringView text, qint64 number, bool broken) override;
    void finish() override;
    bool plainAiken() const { return m_plainAiken; }

    struct Label
    {
        char16_t key;     // look-alike letters folded together
        QStringView text; // after the label and its separator, trimmed
        bool aiken;       // a capital Latin letter followed by a blank
    };
    // The answer label that starts a trimmed line, of any set at any place.
    static std::optional<Label> labelOf(QStringView line);

private:
    void start(qint64 number, bool recovered);
    void questionLine(QStringView text, qint64 number, bool looksLikeAnswer);
    QByteArray spare();
    void addAnswer(const Label& label, qint64 number, int sets);
    void answerLine(QStringView value, qint64 number, bool aiken);
    void error(qint64 number, const QString& what);
    void drop();
    QString expectedLabel() const;
    bool store(QStringView text, qint64 number, QByteArray& out);

    ParseOptions m_options;
    RecordSink& m_sink;
    bool m_open = false;      // a question has begun
    bool m_bad = false;       // and has had a problem already
    bool m_recovered = false; // it began with a text line where an answer or "ANSWER:" was due
    bool m_firstLooksLikeAnswer = false;
    bool m_lineBroken = false; // the line being read is reported already
    int m_sets = 0;            // the label sets its labels so far fit, one bit each
    qint64 m_first = 0;
    DraftQuestion m_draft; // kept, so that its room serves the next question
    std::vector<SourceLine>& m_lines = m_draft.lines;
    std::vector<SourceLine>& m_answers = m_draft.answers;
    std::vector<QByteArray> m_spare;
    bool m_plainAiken = true;
    bool m_questionAiken = true;
    SignFolds m_folds;
    bool m_aikenOnly;
};

// Whether a line is an answer line ("ANSWER: B", "Ответ: 2"), which only this form has.
bool looksLikeAnswerLine(QStringView line);

// The same through whole texts, for tests and tools that have the text in memory.
ParseResult parse(const QString& text, ParseOptions options = {});
QByteArray format(const std::vector<TQuestionRec>& records);

} // namespace questions::formats
