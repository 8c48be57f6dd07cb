// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/GiftReader.h"

#include "core/questions/formats/Markup.h"

#include <QCoreApplication>
#include <algorithm>

namespace questions::formats {
namespace {

// A question held longer than this is not GIFT that a record could take.
constexpr qsizetype kMaxBlockChars = 256 * 1024;

} // namespace

// finish() calls this for each kind of dropped content, so a count of zero must stay silent.
void GiftReader::Dropped::note(ProblemSink& sink, const QString& what) const
{
    if (count > 0)
        sink.problem({first,
                      QCoreApplication::translate("Formats", "%1: %2, первое здесь").arg(what).arg(count),
                      Severity::Note});
}

// Only gathers: parsing waits for endBlock(), since a title, a text and its answers may spread
// over several lines. Blank and comment lines return before the block's state is touched, so a bad
// byte inside a "//" line does not cost the question around it.
void GiftReader::line(QStringView text, qint64 number, bool broken)
{
    const QStringView t = trimmed(text);
    if (t.isEmpty()) {
        endBlock();
        return;
    }
    if (t.startsWith(u"//")) {
        m_comments.add(number);
        return;
    }
    if (m_block.empty())
        m_first = number;
    // Sticky until endBlock(): one broken line spoils the whole block, whichever line it was.
    m_broken |= broken;
    if (m_tooLong)
        return;
    // Counts characters as given, untrimmed and without line ends. The limit bounds what is held
    // in memory when the input has no blank lines.
    m_held += text.size();
    if (m_held > kMaxBlockChars) {
        m_sink.problem(
            {m_first, QCoreApplication::translate("Formats", "вопрос длиннее %1 знаков — GIFT ли это?")
                          .arg(kMaxBlockChars)});
        // From here the lines up to the next blank one are passed over, so the length problem is
        // reported once per block.
        m_tooLong = true;
        m_block.clear();
        return;
    }
    // The view is valid only until the next line is asked for, so the block keeps a copy.
    m_block.push_back({text.toString(), number});
}

// The last question may have no blank line after it, so it is closed first; reading it can still
// add to the counts noted below.
void GiftReader::finish()
{
    endBlock();
    m_titles.note(m_sink, QCoreApplication::translate("Formats", "названия вопросов «::…::» отброшены"));
    m_comments.note(m_sink, QCoreApplication::translate("Formats", "комментарии «//» отброшены"));
    m_markup.note(m_sink, QCoreApplication::translate(
                              "Formats",
                              "пометки формата [html], [markdown]… отброшены (HTML и Markdown переведены в "
                              "текст)"));
    m_feedback.note(m_sink, QCoreApplication::translate("Formats", "отзывы «#…» к ответам отброшены"));
    m_weights.note(m_sink, QCoreApplication::translate("Formats", "частичные баллы «%…%» отброшены"));
    m_categories.note(m_sink, QCoreApplication::translate("Formats", "категории «$CATEGORY:» отброшены"));
    m_folds.note(m_sink);
}

void GiftReader::endBlock()
{
    if (!m_block.empty() && !m_tooLong) {
        if (m_broken) {
            m_sink.dropped(m_first, false); // the broken line was reported
        } else {
            // Escapes are undone once for the whole block. It may hold several questions, which
            // question() takes one after another over ranges of the same characters.
            GiftChars s = unescape(m_block);
            question(s, 0, s.size());
        }
    } else if (m_tooLong) {
        m_sink.dropped(m_first, false);
    }
    // Reset even after a dropped block, or its flags would spoil the next one. m_first needs no
    // reset: the first line of the next block sets it.
    m_block.clear();
    m_held = 0;
    m_broken = false;
    m_tooLong = false;
}

void GiftReader::skip(qint64 line, const QString& kind)
{
    m_sink.problem({line,
                    QCoreApplication::translate(
                        "Formats", "вопрос GIFT вида «%1» пропущен: в записи опроса только вопрос с одним "
                                   "правильным ответом из нескольких")
                        .arg(kind),
                    Severity::Unsupported});
    m_sink.dropped(line, true);
}

void GiftReader::fail(qint64 line, const QString& what, qint64 first)
{
    m_sink.problem({line, what});
    m_sink.dropped(first, false);
}

// Stores the text's lines (blank ones left out) as question lines or an answer.
bool GiftReader::store(const QString& text, qint64 line, QByteArray& out)
{
    QString why;
    // The text is tried as written first; signs are folded only if that fails, and the fold is
    // counted only if the folded text could be stored.
    const QStringView t = trimmed(text);
    if (toStored(t, false, out, &why))
        return true;
    if (QString folded; SignFolds::fold(t, folded) && toStored(folded, false, out, &why)) {
        m_folds.add(t, line);
        return true;
    }
    m_sink.problem({line, why});
    return false;
}

// Reads one question from the start of the range and calls itself for what follows it. The order
// is fixed: category line, title, markup mark, text, answers in braces, tail.
void GiftReader::question(const GiftChars& s, size_t from, size_t to)
{
    size_t pos = skipSpace(s, from, to);
    if (pos == to)
        return;
    // Cleared per question, since a block can hold several and the notes of a dropped one must not
    // pass to the next.
    m_pending = {};
    const qint64 first = s[pos].line;
    // Ten characters is the length of "$CATEGORY:". The rest of that line is passed over and
    // reading starts again after it, so a question directly below a category line is still read.
    if (textOf(s, pos, std::min(to, pos + 10)).startsWith(u"$CATEGORY:", Qt::CaseInsensitive)) {
        m_categories.add(first);
        size_t end = pos;
        while (end < to && s[end].c != u'\n')
            ++end;
        question(s, end, to);
        return;
    }
    if (isMark(s, pos, u':') && isMark(s, pos + 1, u':')) {
        const size_t close = findPair(s, pos + 2, to, u':');
        if (close == to) {
            fail(first,
                 QCoreApplication::translate("Formats", "название вопроса «::» не закрыто вторым «::»"),
                 first);
            return;
        }
        m_pending.title = first;
        pos = skipSpace(s, close + 2, to);
    }
    Markup markup = Markup::Guess;
    if (pos < to && isMark(s, pos, u'[')) {
        // The longest known mark, "[markdown]", has ten characters, so the search for "]" can stop
        // after twelve. A bracket that is none of the four marks stays part of the question text.
        const size_t close = findMark(s, pos, std::min(to, pos + 12), u']');
        const QString mark = textOf(s, pos, std::min(to, close + 1)).toLower();
        if (mark == u"[html]" || mark == u"[moodle]" || mark == u"[plain]" || mark == u"[markdown]") {
            m_pending.markup = s[pos].line;
            markup = mark == u"[html]"       ? Markup::Html
                     : mark == u"[markdown]" ? Markup::Markdown
                     : mark == u"[plain]"    ? Markup::Plain
                                             : Markup::Guess;
            pos = close + 1;
        }
    }
    const size_t open = findMark(s, pos, to, u'{');
    if (open == to) {
        skip(first, QCoreApplication::translate("Formats", "описание (текст без ответов в «{…}»)"));
        return;
    }
    const size_t close = findMark(s, open + 1, to, u'}');
    if (close == to) {
        fail(s[open].line, QCoreApplication::translate("Formats", "ответы, открытые «{», не закрыты «}»"),
             first);
        return;
    }
    // After the answers: the rest of their line belongs to this question; a later line that
    // opens answers of its own starts the next one (a blank line between them was left out).
    size_t tailEnd = close + 1;
    while (tailEnd < to && s[tailEnd].c != u'\n')
        ++tailEnd;
    size_t rest = to;
    // With "A {=1 ~2} b", a line end and "C {=3 ~4}", the tail is " b" and rest starts at the line
    // end before C. With no later "{" the tail runs to the end of the range, over further lines
    // too.
    if (findMark(s, tailEnd, to, u'{') != to) {
        rest = tailEnd;
    } else {
        tailEnd = to;
    }
    // Must come before the call for the rest, which clears m_pending.
    answers(s, pos, open, close, tailEnd, markup, first);
    if (rest != to)
        question(s, rest, to);
}

void GiftReader::answers(const GiftChars& s, size_t pos, size_t open, size_t close, size_t tailEnd,
                         Markup markup, qint64 first)
{
    std::vector<Choice> choices;
    // Asked before otherKind(), which would call "{T}" a short answer because it holds no "~".
    if (const std::optional<bool> truth = trueFalse(s, open, close)) {
        // A statement to judge: two answers, as the quiz window can ask it. They are the test's
        // text, not translated.
        choices = {{*truth, QStringLiteral("Верно"), s[open].line},
                   {!*truth, QStringLiteral("Неверно"), s[open].line}};
    } else if (const std::optional<QString> kind = otherKind(s, open, close)) {
        // skip() has already reported the drop, as has oneRightOfAtMostFive() when it returns
        // false, so both paths leave without another dropped().
        skip(first, *kind);
        return;
    } else {
        choices = splitChoices(s, open, close, markup);
    }
    if (!oneRightOfAtMostFive(choices, first))
        return;
    DraftQuestion q;
    q.firstLine = first;
    // Both parts are stored even if the first fails, so the teacher hears of the problems in the
    // answers and in the text at once. buildRecord() runs only when both succeeded.
    bool ok = storeChoices(choices, q);
    const QString tail = textOf(s, close + 1, tailEnd).trimmed();
    ok &= storeQuestionText(s, pos, open, tail, markup, first, q);
    TQuestionRec rec;
    if (ok && buildRecord(q, m_options, m_sink, rec)) {
        m_sink.record(rec, first);
        m_titles.add(m_pending.title);
        m_markup.add(m_pending.markup);
        m_feedback.add(m_pending.feedback);
        m_weights.add(m_pending.weight);
    } else {
        m_sink.dropped(first, false);
    }
}

// The kind of a question that is not multiple choice, which a record cannot hold.
std::optional<QString> GiftReader::otherKind(const GiftChars& s, size_t open, size_t close) const
{
    // The order of the tests matters. An unescaped "~" settles multiple choice before "->" is
    // looked for, so "{=a -> b ~c}" is still read as choices, while "{=a -> b =c -> d}" is
    // matching and "{=4 =four}" a short answer.
    if (textOf(s, open + 1, close).trimmed().isEmpty())
        return QCoreApplication::translate("Formats", "эссе");
    if (isMark(s, skipSpace(s, open + 1, close), u'#'))
        return QCoreApplication::translate("Formats", "числовой ответ");
    if (findMark(s, open + 1, close, u'~') != close)
        return std::nullopt;
    if (findMark(s, open + 1, close, u'=') != close &&
        textOf(s, open + 1, close).contains(QStringLiteral("->")))
        return QCoreApplication::translate("Formats", "на соответствие");
    return QCoreApplication::translate("Formats", "короткий ответ");
}

// "{T}", "{FALSE}" (feedback "#…" after it noted): whether the statement is true.
std::optional<bool> GiftReader::trueFalse(const GiftChars& s, size_t open, size_t close)
{
    // findMark() gives `close` when there is no "#", so the value then runs up to the brace. In
    // "{#3}" the value is empty, and the number is left to otherKind().
    const size_t hash = findMark(s, open + 1, close, u'#');
    const QString value = textOf(s, open + 1, hash).trimmed().toUpper();
    if (value != u"T" && value != u"F" && value != u"TRUE" && value != u"FALSE")
        return std::nullopt;
    if (hash != close && !m_pending.feedback)
        m_pending.feedback = s[hash].line;
    return value.startsWith(u'T');
}

// The text as it reads, its markup dropped; each picture in it named in a note.
QString GiftReader::plain(const QString& text, Markup markup, qint64 line)
{
    PlainText p;
    if (markup == Markup::Html)
        p = plainFromHtml(text);
    else if (markup == Markup::Markdown)
        p = plainFromMarkdown(text);
    else if (markup == Markup::Guess && looksLikeHtml(text))
        p = plainFromHtml(text, false);
    else
        return text;
    for (const QString& picture : p.pictures)
        m_sink.problem({line, QCoreApplication::translate("Formats", "картинка отброшена: %1").arg(picture),
                        Severity::Note});
    return p.text;
}

bool GiftReader::marked(const QString& text, Markup markup)
{
    return markup == Markup::Html || markup == Markup::Markdown ||
           (markup == Markup::Guess && looksLikeHtml(text));
}

// The choices between the braces; a weight «%…%» and feedback «#…» are noted and dropped.
std::vector<GiftReader::Choice> GiftReader::splitChoices(const GiftChars& s, size_t open, size_t close,
                                                         Markup markup)
{
    std::vector<Choice> list;
    size_t i = open + 1;
    while (i < close) {
        // Characters before the first mark belong to no choice and are passed over.
        if (!(isMark(s, i, u'~') || isMark(s, i, u'='))) {
            ++i;
            continue;
        }
        const bool right = s[i].c == u'=';
        const qint64 line = s[i].line;
        size_t end = i + 1;
        while (end < close && !isMark(s, end, u'~') && !isMark(s, end, u'='))
            ++end;
        // In "~%50%Paris#near" the text starts after the second "%" and stops at "#", leaving
        // "Paris". A "%" with no partner inside the choice stays in the text.
        size_t textFrom = skipSpace(s, i + 1, end);
        if (isMark(s, textFrom, u'%')) {
            const size_t pct = findMark(s, textFrom + 1, end, u'%');
            if (pct != end) {
                // Only the first line is kept: a question adds at most one to each count, however
                // many of its choices have weights.
                if (!m_pending.weight)
                    m_pending.weight = line;
                textFrom = pct + 1;
            }
        }
        const size_t textTo = findMark(s, textFrom, end, u'#');
        if (textTo != end && !m_pending.feedback)
            m_pending.feedback = s[textTo].line;
        QString text = textOf(s, textFrom, textTo);
        // An answer is one line in the record, so its line ends become blanks and simplified()
        // closes up the runs.
        text = marked(text, markup) ? plain(text, markup, line) : text.replace(u'\n', u' ');
        list.push_back({right, text.simplified(), line});
        i = end;
    }
    return list;
}

// A record holds one right answer among at most five.
bool GiftReader::oneRightOfAtMostFive(const std::vector<Choice>& list, qint64 first)
{
    // Only "=" makes a choice right. Choices all marked "~", as when weights share the points
    // among them, give zero and are reported as having several right answers.
    const auto rightCount = std::count_if(list.begin(), list.end(), [](const Choice& c) { return c.right; });
    if (rightCount != 1) {
        skip(first, rightCount == 0 ? QCoreApplication::translate(
                                          "Formats", "несколько правильных ответов (нет ответа «=»)")
                                    : QCoreApplication::translate("Formats", "несколько правильных ответов"));
        return false;
    }
    if (list.size() > static_cast<size_t>(kAnswerCount)) {
        // Index kAnswerCount is the sixth choice, the first that does not fit, so the problem
        // points at its line.
        fail(list[kAnswerCount].line,
             QCoreApplication::translate("Formats",
                                         "больше пяти вариантов ответа (%1): в записи опроса их пять")
                 .arg(list.size()),
             first);
        return false;
    }
    return true;
}

bool GiftReader::storeChoices(const std::vector<Choice>& list, DraftQuestion& q)
{
    bool ok = true;
    for (size_t a = 0; a < list.size(); ++a) {
        if (list[a].text.isEmpty()) {
            m_sink.problem({list[a].line, QCoreApplication::translate("Formats", "пустой вариант ответа")});
            ok = false;
        }
        SourceLine stored{{}, list[a].line};
        ok &= store(list[a].text, list[a].line, stored.bytes);
        // Added even when storing failed, to keep places in step with the list: the third choice
        // is right as 3, counted from one.
        q.answers.push_back(std::move(stored));
        if (list[a].right)
            q.right = static_cast<int>(a) + 1;
    }
    return ok;
}

// The question text before the braces, with the gap of a missing-word question when text
// follows them; each of its lines from the line of the file it starts in.
bool GiftReader::storeQuestionText(const GiftChars& s, size_t pos, size_t open, const QString& rawTail,
                                   Markup markup, qint64 first, DraftQuestion& q)
{
    QString text = textOf(s, pos, open);
    const bool html = marked(text, markup) || marked(rawTail, markup);
    // One entry per character before the braces, so an offset into the text finds its line in the
    // file.
    std::vector<qint64> lineOf;
    for (size_t k = pos; k < open; ++k)
        lineOf.push_back(s[k].line);
    // The two parts are read apart, so that the gap's "_" are not taken for markup.
    QString tail = rawTail;
    if (html) {
        text = plain(text, markup, first);
        tail = plain(tail, markup, first).simplified();
    }
    // The gap goes where the braces stood: "Sky is" with the tail "today" gives "Sky is _____
    // today", and with the tail "." gives "Sky is _____.".
    if (!tail.isEmpty())
        text = text.trimmed() + QStringLiteral(" _____") +
               (QStringLiteral(".,;:!?").contains(tail.at(0)) ? QString() : QStringLiteral(" ")) + tail;
    bool ok = true;
    qint64 line = first;
    qsizetype offset = 0;
    for (const QString& part : text.split(u'\n')) {
        // Markup reading changes lengths, so offsets mean nothing then and the first line stands
        // for all. Past the braces the last line found is kept.
        if (!html && offset < static_cast<qsizetype>(lineOf.size()))
            line = lineOf[static_cast<size_t>(offset)];
        // Moved on before blank parts are skipped, with one more for the line end: in "ab" and
        // "cd" on two lines the second part starts at offset 3.
        offset += part.size() + 1;
        if (trimmed(part).isEmpty())
            continue;
        if (q.lines.size() == static_cast<size_t>(kQuestionLineCount)) {
            m_sink.problem({line, QCoreApplication::translate("Formats", "в вопросе больше четырёх строк")});
            ok = false;
            break;
        }
        SourceLine stored{{}, line};
        ok &= store(part, line, stored.bytes);
        q.lines.push_back(std::move(stored));
    }
    // Lines that failed to store were still added, so this fires only when there was no text at
    // all.
    if (q.lines.empty()) {
        m_sink.problem({first, QCoreApplication::translate("Formats", "у вопроса нет текста")});
        ok = false;
    }
    return ok;
}

} // namespace questions::formats
