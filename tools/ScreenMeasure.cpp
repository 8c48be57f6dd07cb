// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ScreenMeasure.h"
#include "core/runtime/CodePage.h"

#include "core/exam/QuizScreen.h"
#include "core/questions/formats/Fields.h"

#include <QFont>

namespace tools {
namespace {

using questions::formats::Field;
using questions::formats::Overflow;

// The face and size the quiz window shows questions and answers in.
QFont quizFont()
{
    QFont font(QString::fromLatin1(exam::kShownFont.family));
    font.setPixelSize(exam::kShownFont.pixelSize);
    return font;
}

// The text as a label shows it: "&" marks the next character, "&&" shows one "&".
QString shown(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        s += text.at(i);
    }
    return s;
}

int room(Field field)
{
    return field == Field::QuestionLine ? exam::kQuestionLineRoom : exam::kAnswerRoom;
}

// Most texts are far shorter than the window: the sum of their characters' widths says so
// without shaping them, which would cost more than reading the question. Kerning and shaping
// move a text by a few pixels at most.
bool surelyFits(int estimate, Field field)
{
    return estimate + 4 + estimate / 32 < room(field);
}

} // namespace

ScreenMeasure::ScreenMeasure() : m_metrics(quizFont()), m_advances(0x10000, -1)
{
    for (int b = 0; b < 256; ++b)
        m_storedAdvances[static_cast<size_t>(b)] = advance(runtime::cp1251Char(static_cast<std::uint8_t>(b)));
    for (const int a : m_storedAdvances)
        m_widest = std::max(m_widest, a);
}

Overflow ScreenMeasure::storedOverflow(QByteArrayView stored, Field field) const
{
    if (surelyFits(static_cast<int>(stored.size()) * m_widest, field))
        return {};
    int estimate = 0;
    for (const char c : stored)
        estimate += m_storedAdvances[static_cast<unsigned char>(c)];
    if (surelyFits(estimate, field))
        return {};
    return overflow(questions::formats::fromStored(stored), field);
}

int ScreenMeasure::advance(char16_t c) const
{
    int& a = m_advances[c];
    if (a < 0)
        a = m_metrics.horizontalAdvance(QChar(c));
    return a;
}

Overflow ScreenMeasure::overflow(QStringView text, Field field) const
{
    const int room = tools::room(field);
    int estimate = 0;
    bool simple = true;
    for (const QChar c : text) {
        simple &= !c.isSurrogate();
        estimate += advance(c.unicode());
    }
    if (simple && surelyFits(estimate, field))
        return {};
    const int width = m_metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, text.toString()).width();
    if (width <= room)
        return {};
    // How many characters are not wholly seen: the longest start that fits, found by halving.
    const QString s = shown(text);
    qsizetype lo = 0, hi = s.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (m_metrics.horizontalAdvance(s.left(mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return {width - room, static_cast<int>(s.size() - lo)};
}

} // namespace tools
