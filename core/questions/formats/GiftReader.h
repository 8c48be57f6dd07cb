// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reader of the GIFT form (Gift.h): a question's lines are held until the blank line that
// ends it, then read as characters (GiftChars.h) into a record, or reported and skipped.

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/Format.h"
#include "core/questions/formats/GiftChars.h"
#include "core/questions/formats/SignFolds.h"

#include <optional>
#include <vector>

namespace questions::formats {

class GiftReader final : public QuestionReader
{
public:
    GiftReader(const ParseOptions& options, RecordSink& sink) : m_options(options), m_sink(sink) {}
    void line(QStringView text, qint64 number, bool broken) override;
    void finish() override;

private:
    // How the texts of a question are written, by its mark ("[html]", "[markdown]", ...).
    enum class Markup
    {
        Guess, // none, or "[moodle]": HTML when it looks like it
        Html,
        Markdown,
        Plain,
    };

    // What the text holds that a record has no room for, of one kind: counted, and noted once.
    struct Dropped
    {
        qint64 count = 0;
        qint64 first = 0;
        void add(qint64 line)
        {
            if (line > 0 && count++ == 0)
                first = line;
        }
        void note(ProblemSink& sink, const QString& what) const;
    };

    // One answer of a multiple-choice question, from its mark to the next.
    struct Choice
    {
        bool right;
        QString text;
        qint64 line;
    };

    void endBlock();
    void skip(qint64 line, const QString& kind);
    void fail(qint64 line, const QString& what, qint64 first);
    bool store(const QString& text, qint64 line, QByteArray& out);
    void question(const GiftChars& s, size_t from, size_t to);
    void answers(const GiftChars& s, size_t pos, size_t open, size_t close, size_t tailEnd, Markup markup,
                 qint64 first);
    std::optional<QString> otherKind(const GiftChars& s, size_t open, size_t close) const;
    std::optional<bool> trueFalse(const GiftChars& s, size_t open, size_t close);
    QString plain(const QString& text, Markup markup, qint64 line);
    static bool marked(const QString& text, Markup markup);
    std::vector<Choice> splitChoices(const GiftChars& s, size_t open, size_t close, Markup markup);
    bool oneRightOfAtMostFive(const std::vector<Choice>& list, qint64 first);
    bool storeChoices(const std::vector<Choice>& list, DraftQuestion& q);
    bool storeQuestionText(const GiftChars& s, size_t pos, size_t open, const QString& rawTail, Markup markup,
                           qint64 first, DraftQuestion& q);

    ParseOptions m_options;
    RecordSink& m_sink;
    std::vector<GiftLine> m_block;
    qint64 m_first = 0;
    qsizetype m_held = 0;
    bool m_broken = false;
    bool m_tooLong = false;
    Dropped m_titles, m_comments, m_markup, m_feedback, m_weights, m_categories;
    SignFolds m_folds;
    // What the question being read holds that a record has no room for, by its line; noted
    // only when the question is stored.
    struct
    {
        qint64 title = 0, markup = 0, feedback = 0, weight = 0;
    } m_pending;
};

} // namespace questions::formats
