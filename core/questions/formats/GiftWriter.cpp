// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Gift.h"

#include "core/questions/formats/Fields.h"
#include "core/questions/formats/Markup.h"

#include <QCoreApplication>
#include <QStringList>

namespace questions::formats {
namespace {

// A text as GIFT reads it back: its marks escaped.
void appendEscaped(QString& out, const QString& text)
{
    for (const QChar c : text) {
        // The backslash is escaped too, or a text holding "\n" as two characters would read back
        // as a line break.
        if (c == u'~' || c == u'=' || c == u'#' || c == u'{' || c == u'}' || c == u':' || c == u'\\')
            out += u'\\';
        out += c;
    }
}

QString shownText(const Text70& field)
{
    // Trimmed, so a field of nothing but blanks counts as empty in the tests below.
    return storedText(field).trimmed();
}

} // namespace

// On refusal `why` is set, so it must not be null, and `out` is left as it was: the question is
// built aside and appended in one step at the end.
bool Gift::write(const TQuestionRec& rec, QByteArray& out, QString* why) const
{
    QStringList parts;
    for (int i = 0; i < kQuestionLineCount; ++i)
        if (const QString part = shownText(rec.questionLine(i)); !part.isEmpty())
            parts << part;
    const QString question = parts.join(u' ');
    if (question.isEmpty()) {
        *why = QCoreApplication::translate("Formats", "у вопроса нет текста");
        return false;
    }
    const int right = rec.RightAnswer;
    // The range is tested first, because right - 1 is used as an index.
    if (right < 1 || right > kAnswerCount || shownText(rec.answer(right - 1)).isEmpty()) {
        *why =
            QCoreApplication::translate("Formats", "правильный ответ %1 — не вариант с текстом").arg(right);
        return false;
    }
    QStringList answers;
    // One text that looks like HTML is enough, since the mark at the start governs how the answers
    // are read too.
    bool plain = looksLikeHtml(question);
    for (int i = 0; i < kAnswerCount; ++i) {
        const QString a = shownText(rec.answer(i));
        if (!a.isEmpty())
            answers << a;
        plain |= looksLikeHtml(a);
    }
    // Without a "~" the reader takes the braces for a short answer and skips the question.
    if (answers.size() == 1) {
        *why = QCoreApplication::translate(
            "Formats", "у вопроса один вариант ответа: в GIFT это вопрос с коротким ответом");
        return false;
    }
    QStringList texts = answers;
    texts << question;
    for (const QString& text : texts)
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() <= 0x9F)) {
                *why = QCoreApplication::translate("Formats",
                                                   "управляющий знак в тексте: в GIFT его не записать");
                return false;
            }
    // Escaping would not help here: the reader compares "$CATEGORY:" and the bracket marks after
    // escapes are undone, and appendEscaped() leaves "/" and "[" alone. "[HTML] tags" is refused;
    // "[1] tags" passes.
    const QString lowered = question.toLower();
    if (lowered.startsWith(u"$category:") || lowered.startsWith(u"//") ||
        (lowered.startsWith(u'[') && QStringList{QStringLiteral("[html]"), QStringLiteral("[moodle]"),
                                                 QStringLiteral("[plain]"), QStringLiteral("[markdown]")}
                                         .contains(lowered.section(u']', 0, 0) + u']'))) {
        *why = QCoreApplication::translate(
            "Formats", "текст вопроса начинается как служебная строка GIFT; импорт прочтёт его не так");
        return false;
    }
    // Text that looks like HTML is marked plain, so that it reads back as written.
    QString line = plain ? QStringLiteral("[plain]") : QString();
    appendEscaped(line, question);
    line += QStringLiteral(" {");

    for (int i = 0; i < kAnswerCount; ++i) {
        const QString a = shownText(rec.answer(i));
        if (a.isEmpty())
            continue;
        // Compared by place in the record, not among the answers written: with the second empty
        // and right = 3, the third gets "=" though it is written second.
        line += i + 1 == right ? QStringLiteral(" =") : QStringLiteral(" ~");
        appendEscaped(line, a);
    }
    // The second line end makes the blank line that closes the question for the reader.
    line += QStringLiteral(" }\n\n");
    out += line.toUtf8();
    return true;
}

} // namespace questions::formats
