// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/formats/Fields.h"

#include "core/runtime/Numbers.h"

#include "core/runtime/CodePage.h"

#include <QCoreApplication>
#include <array>
#include <functional>

namespace questions::formats {
namespace {

// What the text forms need besides the code page's own tables.
struct Tables
{
    const std::array<char16_t, 256>& chars = runtime::cp1251Tables().chars;
    const std::vector<std::int16_t>& bytes = runtime::cp1251Tables().bytes;
    // A UTF-16 unit needs at most three bytes in UTF-8, which leaves the fourth place for the
    // count.
    std::array<std::array<char, 4>, 256> utf8{}; // the bytes, then their count
    // Bytes that escapeInto() must write as \x{..} and that plainInto() refuses.
    std::array<bool, 256> escape{};
    // The byte of a character that needs no second look (not a control, a tab or a "\\"), else -1.
    std::vector<std::int16_t> plain = std::vector<std::int16_t>(0x10000, -1);

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = chars[static_cast<size_t>(b)];
            const QByteArray u8 = QString(QChar(u)).toUtf8();
            std::copy(u8.begin(), u8.end(), utf8[b].begin());
            utf8[b][3] = static_cast<char>(u8.size());
            // Besides controls, a byte is escaped when its character does not map back to that
            // same byte, since reading the plain character again would give a different byte or
            // none.
            escape[b] = b < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || bytes[u] != b;
        }
        for (int u = 0; u < 0x10000; ++u) {
            const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
            // Controls and the backslash stay at -1, which sends toStored() past its fast path to
            // the checks they need.
            if (!control && u != u'\\')
                plain[static_cast<size_t>(u)] = bytes[static_cast<size_t>(u)];
        }
    }
};

// Built on the first call and shared from then on; the tables do not change afterwards.
const Tables& tables()
{
    static const Tables t;
    return t;
}

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

// Four digits at least and more when needed: 0x41 gives 0041, 0x1F600 gives 1F600.
QString hex4(char32_t u)
{
    return QStringLiteral("%1").arg(static_cast<uint>(u), 4, 16, QChar(u'0')).toUpper();
}

// Breaks one line into pieces that each satisfy `fits`, at blanks; a word that fits on no line
// (longer than a field) is cut at the field's size.
std::vector<QByteArray> wrapLine(const QByteArray& b, const std::function<bool(QByteArrayView)>& fits)
{
    std::vector<QByteArray> pieces;
    const qsizetype n = b.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&](qsizetype i) {
        while (i < n && b.at(i) == ' ')
            ++i;
        return i;
    };
    // Blanks at the start and at each break are dropped, so a line of nothing but blanks gives no
    // pieces.
    pos = skipBlanks(pos);
    while (pos < n) {
        qsizetype end = -1;
        // Takes in one more word at a time while the piece from `pos` still fits. Blanks between
        // the words are kept and measured; those after the last word are not.
        for (qsizetype i = pos; i < n;) {
            qsizetype j = b.indexOf(' ', i);
            if (j < 0)
                j = n;
            if (!fits(QByteArrayView(b).sliced(pos, j - pos)))
                break;
            end = j;
            i = skipBlanks(j);
        }
        // Not even the first word fits. It is cut at the capacity or at its own end, whichever
        // comes first: with a capacity of 70, a word of 150 bytes gives 70, 70 and 10. A word that
        // is only too wide for `fits` but within the capacity stays whole.
        if (end < 0) {
            qsizetype j = b.indexOf(' ', pos);
            if (j < 0)
                j = n;
            end = std::min<qsizetype>(j, pos + kTextCapacity);
        }
        pieces.push_back(b.mid(pos, end - pos));
        pos = skipBlanks(end);
    }
    return pieces;
}

bool fitsField(QByteArrayView bytes)
{
    return bytes.size() <= kTextCapacity;
}

// Measures a stored field and reports it when the window cuts it off; `where` names the field,
// made only then.
template <typename Where>
void warnOverflow(ProblemSink& sink, const ScreenFit& fit, const Text70& field, Field kind, qint64 line,
                  Where where)
{
    // Measures what the record holds, so the field must be stored before this is called.
    const Overflow o = fit.storedOverflow(
        QByteArrayView(reinterpret_cast<const char*>(field.chars.data()), storedLength(field)), kind);
    if (o.pixels > 0)
        sink.problem({line, where() + overflowWarning(o), Severity::Warning});
}

} // namespace

const std::array<bool, 256>& escapedBytes()
{
    return tables().escape;
}

// Only the space and the tab count; a no-break space is text and survives trimmed().
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Returns a view into the same characters, empty when all of them are blank. The text behind it
// must outlive the result.
QStringView trimmed(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.sliced(b, e - b);
}

// Converts character by character and stops at the first that cannot be stored. On false `why`
// holds the reason, so it must point to a string, and `out` holds nothing usable.
bool toStored(QStringView text, bool escapes, QByteArray& out, QString* why)
{
    const Tables& t = tables();
    out.resize(text.size()); // each character becomes at most one byte
    char* d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // Nearly all characters leave here after one table lookup; the rest of the loop is for
        // backslashes, tabs, controls and characters the page lacks.
        if (const int b = t.plain[u]; b >= 0) {
            d[n++] = static_cast<char>(b);
            continue;
        }
        // All six characters of \x{HH} must be there. Anything less is no error: the backslash is
        // then stored as an ordinary character further down.
        if (escapes && u == u'\\' && i + 5 < text.size() && text.at(i + 1) == u'x' &&
            text.at(i + 2) == u'{' && runtime::hexDigit(text.at(i + 3)) >= 0 &&
            runtime::hexDigit(text.at(i + 4)) >= 0 && text.at(i + 5) == u'}') {
            const int byte = runtime::hexDigit(text.at(i + 3)) * 16 + runtime::hexDigit(text.at(i + 4));
            if (byte == 0) {
                // Whatever reads the text as a C string (the results' databases) ends it there.
                *why = QCoreApplication::translate(
                    "Formats", "нулевой байт \\x{00} в тексте: на нём текст обрывается, и в "
                               "результатах осталась бы только его часть");
                return false;
            }
            // The byte goes in without the control check below, which is how a control that is
            // really meant gets into a field: \x{0A} stores 0 * 16 + 10 = 10.
            d[n++] = static_cast<char>(byte);
            // Five here and one from the loop pass over the six characters of the escape.
            i += 5;
            continue;
        }
        if (u == u'\t') {
            d[n++] = ' ';
            continue;
        }
        const int b = t.bytes[u];
        if (isControl(u)) {
            // The escape is suggested only if the character has a byte and this call accepts
            // escapes; otherwise the advice would not work.
            const QString hint =
                b >= 0 && escapes
                    ? QCoreApplication::translate("Formats", "; если он нужен, запишите его как \\x{%1}")
                          .arg(QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper())
                    : QString();
            *why = QCoreApplication::translate(
                       "Formats", "управляющий знак U+%1 в тексте (перевод строки, вставленный в поле?)%2")
                       .arg(hex4(u), hint);
            return false;
        }
        if (b < 0) {
            // A character outside the 16-bit range comes as two surrogates. They are joined so
            // that the message shows the whole character and its real code.
            const bool pair =
                QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(u, text.at(i + 1).unicode()) : char32_t(u);
            const QString one = text.sliced(i, pair ? 2 : 1).toString();
            *why =
                QCoreApplication::translate("Formats", "знак «%1» (U+%2) нельзя сохранить в файле вопросов")
                    .arg(one, hex4(code));
            return false;
        }
        d[n++] = static_cast<char>(b);
    }
    out.truncate(n);
    return true;
}

// One byte gives exactly one character, so positions and lengths are the same in both forms.
QString fromStored(QByteArrayView bytes)
{
    const Tables& t = tables();
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* d = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(t.chars[static_cast<std::uint8_t>(bytes[i])]);
    return s;
}

// Writes into the caller's string, so its storage can serve again in a loop.
void fromStored(QByteArrayView bytes, QString& out)
{
    const Tables& t = tables();
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(t.chars[static_cast<std::uint8_t>(bytes[i])]);
}

// Writes up to six characters for each stored byte, so `out` needs room for six times the size. No
// terminating zero is added; the result is the number of bytes written.
qsizetype escapeInto(char* out, QByteArrayView stored)
{
    static const char digits[] = "0123456789ABCDEF";
    const Tables& t = tables();
    const qsizetype n = stored.size();
    char* d = out;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(stored[i]);
        // A blank at either end would be lost to trimming when the text is read back. Only the
        // outermost one needs the escape: two leading blanks become \x{20} and a plain blank,
        // which is no longer at the edge.
        const bool blankAtEnd = b == ' ' && (i == 0 || i == n - 1);
        // A stored backslash followed by x{ could be read back as an escape, so it is written as
        // \x{5C}. Other backslashes stay as they are.
        const bool startsEscape = b == '\\' && i + 2 < n && stored[i + 1] == 'x' && stored[i + 2] == '{';
        if (t.escape[b] || blankAtEnd || startsEscape) {
            *d++ = '\\';
            *d++ = 'x';
            *d++ = '{';
            *d++ = digits[b >> 4];
            *d++ = digits[b & 15];
            *d++ = '}';
        } else if (b < 0x80) {
            *d++ = static_cast<char>(b);
        } else {
            const auto& u = t.utf8[b];
            for (int k = 0; k < u[3]; ++k)
                *d++ = u[static_cast<size_t>(k)];
        }
    }
    return d - out;
}

// Unlike escapeInto() it leaves blanks at the ends and backslashes alone, and gives up with -1 at
// the first byte that needs an escape. By then `out` may be partly written. It needs room for
// three bytes per stored byte.
qsizetype plainInto(char* out, QByteArrayView stored)
{
    const Tables& t = tables();
    char* d = out;
    for (const char c : stored) {
        const auto b = static_cast<std::uint8_t>(c);
        if (t.escape[b])
            return -1;
        const auto& u = t.utf8[b];
        for (int k = 0; k < u[3]; ++k)
            *d++ = u[static_cast<size_t>(k)];
    }
    return d - out;
}

bool appendPlain(QByteArray& out, QByteArrayView stored)
{
    // Written to a separate buffer first, so a refusal leaves `out` as it was.
    QByteArray part(stored.size() * 3, Qt::Uninitialized);
    const qsizetype n = plainInto(part.data(), stored);
    if (n < 0)
        return false;
    out.append(part.constData(), n);
    return true;
}

bool wrapQuestion(const std::vector<SourceLine>& lines, qint64 firstLine, const ScreenFit* fit,
                  std::vector<SourceLine>& out, ProblemSink& sink)
{
    constexpr qsizetype kQuestionCapacity = kQuestionLineCount * kTextCapacity;
    bool allFit = true;
    for (const SourceLine& l : lines)
        allFit &= l.bytes.size() <= kTextCapacity;
    // Lines that all fit are kept exactly as they are, blanks included. Their number is not looked
    // at here, so the caller must not pass more than a record has room for.
    if (allFit) {
        out = lines;
        return true;
    }
    const auto attempt = [&](const std::function<bool(QByteArrayView)>& fits) {
        // Each attempt starts from nothing, so the pieces of a failed one do not mix with the
        // next.
        out.clear();
        for (const SourceLine& l : lines) {
            if (l.bytes.size() <= kTextCapacity) {
                out.push_back(l);
                continue;
            }
            // Every piece keeps the number of the line it came from, so later warnings point to
            // the right place in the source.
            for (QByteArray& piece : wrapLine(l.bytes, fits))
                out.push_back({std::move(piece), l.line});
        }
        return out.size() <= static_cast<size_t>(kQuestionLineCount);
    };
    // The first try also keeps each piece within the window's width. That may take more lines than
    // there are, so the second try goes by the field size alone and leaves the width to the later
    // warnings.
    if (fit && attempt([fit](QByteArrayView b) {
            return fitsField(b) && fit->fits(fromStored(b), Field::QuestionLine);
        }))
        return true;
    if (attempt(fitsField))
        return true;
    // `out` still holds the second attempt, so its size is the number of lines that breaking at
    // words would need.
    if (lines.size() == 1)
        sink.problem({lines[0].line,
                      QCoreApplication::translate(
                          "Formats", "строка вопроса длиной %1 знаков не помещается в четыре строки по 70 "
                                     "знаков (%2): по границам слов нужно строк: %3")
                          .arg(lines[0].bytes.size())
                          .arg(kQuestionCapacity)
                          .arg(out.size())});
    else
        sink.problem(
            {firstLine, QCoreApplication::translate(
                            "Formats", "вопрос не помещается в четыре строки по 70 знаков: по границам слов "
                                       "нужно строк: %1")
                            .arg(out.size())});
    return false;
}

bool buildRecord(const DraftQuestion& question, const ParseOptions& options, ProblemSink& sink,
                 TQuestionRec& record)
{
    // Kept between calls on each thread to reuse its storage; the guard below empties it on every
    // way out.
    thread_local std::vector<SourceLine> lines;
    struct Release
    {
        ~Release() { lines.clear(); } // so that the texts' room is not shared when reused
    } release;
    if (!wrapQuestion(question.lines, question.firstLine, options.fit, lines, sink))
        return false;
    bool ok = true;
    // All answers are checked before giving up, so one run reports every answer that is too long.
    for (const SourceLine& a : question.answers) {
        const qsizetype n = a.bytes.size();
        if (n <= kTextCapacity)
            continue;
        if (options.allowCut) {
            sink.problem(
                {a.line,
                 QCoreApplication::translate("Formats", "ответ обрезан до 70 знаков: отрезано %1 — «%2»")
                     .arg(n - kTextCapacity)
                     .arg(fromStored(QByteArrayView(a.bytes).sliced(kTextCapacity))),
                 Severity::Warning});
        } else {
            sink.problem({a.line, QCoreApplication::translate(
                                      "Formats", "текст длиннее 70 знаков (%1); лишние %2 были бы отрезаны")
                                      .arg(n)
                                      .arg(n - kTextCapacity)});
            ok = false;
        }
    }
    if (!ok)
        return false;
    // Written only after every check has passed: a refused question leaves the caller's record as
    // it was. Starting from a zero record also keeps old text out of unused fields.
    record = zeroRecord();
    for (size_t i = 0; i < lines.size(); ++i)
        storeBytes(record.questionLine(static_cast<int>(i)), lines[i].bytes);
    // With allowCut an answer longer than its field arrives here at full length, the loss having
    // been reported above.
    for (size_t i = 0; i < question.answers.size(); ++i)
        storeBytes(record.answer(static_cast<int>(i)), question.answers[i].bytes);
    record.RightAnswer = static_cast<std::uint8_t>(question.right);
    if (options.fit) {
        // Width is only a matter for warnings and does not change the result. Each names the
        // source line of its own field, which may differ between the lines of one question.
        for (size_t i = 0; i < lines.size(); ++i)
            warnOverflow(sink, *options.fit, record.questionLine(static_cast<int>(i)), Field::QuestionLine,
                         lines[i].line, [i] {
                             return QCoreApplication::translate("Formats", "строка вопроса %1: ").arg(i + 1);
                         });
        for (size_t i = 0; i < question.answers.size(); ++i)
            warnOverflow(sink, *options.fit, record.answer(static_cast<int>(i)), Field::Answer,
                         question.answers[i].line,
                         [i] { return QCoreApplication::translate("Formats", "ответ %1: ").arg(i + 1); });
    }
    return true;
}

// Checks the fields of a finished record, which no longer knows its source lines, so all warnings
// carry the one `line` and begin with `where`.
void screenWarnings(const TQuestionRec& record, const ScreenFit& fit, const QString& where, qint64 line,
                    ProblemSink& sink)
{
    for (int i = 0; i < kQuestionLineCount; ++i)
        warnOverflow(sink, fit, record.questionLine(i), Field::QuestionLine, line, [&] {
            return where + QCoreApplication::translate("Formats", "строка %1: ").arg(i + 1);
        });
    for (int i = 0; i < kAnswerCount; ++i)
        warnOverflow(sink, fit, record.answer(i), Field::Answer, line,
                     [&] { return where + QCoreApplication::translate("Formats", "ответ %1: ").arg(i + 1); });
}

// Turns the bytes into characters first, so stored text is measured by the same overflow() as any
// other.
Overflow ScreenFit::storedOverflow(QByteArrayView stored, Field field) const
{
    return overflow(fromStored(stored), field);
}

QString overflowWarning(const Overflow& overflow)
{
    // Text that fits gives an empty string, so the result can be used without a check beforehand.
    if (overflow.pixels <= 0)
        return {};
    return QCoreApplication::translate("Formats",
                                       "окно опроса обрежет на экране %1 (текст шире окна на %2 пикс.)")
        .arg(overflow.hiddenChars == 1
                 ? QCoreApplication::translate("Formats", "последний знак")
                 : QCoreApplication::translate("Formats", "последние знаки: %1").arg(overflow.hiddenChars))
        .arg(overflow.pixels);
}

} // namespace questions::formats
