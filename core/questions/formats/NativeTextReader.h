// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader of the native text form (NativeText.h), which also reads every Aiken text and tells
// whether every question kept to what the Aiken importers of learning platforms read.

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/Format.h"
#include "core/questions/formats/NativeMarks.h"
#include "core/questions/formats/SignFolds.h"

#include <QByteArray>
#include <vector>

namespace questions::formats {

class NativeTextReader final : public QuestionReader
{
public:
    // `aikenOnly`: the text is named Aiken, whose importers refuse a question of one answer.
    NativeTextReader(const ParseOptions& options, RecordSink& sink, bool aikenOnly = false);
    void line(QStringView text, qint64 number, bool broken) override;
    void finish() override;
    bool plainAiken() const { return m_plainAiken; }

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

} // namespace questions::formats
