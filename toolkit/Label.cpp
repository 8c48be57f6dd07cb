// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Label.h"

#include "toolkit/ControlSupport.h"
#include "toolkit/Resources.h"

#include <QPainter>
#include <QStyle>

using namespace toolkit::support;

// --- TLabel --------------------------------------------------------------------------------

namespace {
// What a screen reader says: the text as shown, without the accelerator marks ("&x" is "x").
QString withoutMarks(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is skipped and the character after it copied unexamined, so "A&&B&" comes out
        // as "A&B&": the second "&" of a pair is text, and a mark with nothing or a line break
        // after it stays.
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'\n')
            ++i;
        shown += text[i];
    }
    return shown;
}
} // namespace

TLabel::TLabel(QWidget* parent) : QWidget(parent)
{
    fitToText();
}

void TLabel::fitToText()
{
    // Returning before sizeHint() keeps the font unopened; firstShowing() comes back here if the
    // flag is set, so several changes before the showing cost one measurement.
    if (waitsForFirstShowing(this)) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    resize(sizeHint());
}

void TLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(withoutMarks(text));
    fitToText();
    // Needed besides the fit, which may be put off or end in the same size and then repaints
    // nothing.
    update();
}

QColor TLabel::color() const
{
    return palette().color(QPalette::Window);
}

void TLabel::setColor(const QColor& colour)
{
    setPaletteColour(this, QPalette::Window, colour);
    // Qt fills the widget with its Window colour before paintEvent() only while this is on;
    // paintEvent() itself draws just letters.
    setAutoFillBackground(true);
}

QColor TLabel::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& colour)
{
    setPaletteColour(this, QPalette::WindowText, colour);
}

void TLabel::setOutlineColor(const QColor& colour)
{
    if (colour == m_outline)
        return;
    m_outline = colour;
    update();
}

QSize TLabel::sizeHint() const
{
    // An empty label keeps the width of one space and the height of one line.
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic,
                              m_text.isEmpty() ? QStringLiteral(" ") : m_text);
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (m_outline.isValid()) {
        // The text in the outline's colour one pixel off in every direction, the text over it.
        QPalette ink = palette();
        // Changed in a copy: setting the widget's own palette here would alter fontColor() and ask
        // for another paint.
        ink.setColor(QPalette::WindowText, m_outline);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // Eight copies; the middle one would be covered by the final drawing anyway.
                if (dx != 0 || dy != 0)
                    style()->drawItemText(&p, rect().translated(dx, dy), flags, ink, true, m_text,
                                          QPalette::WindowText);
            }
        }
    }
    style()->drawItemText(&p, rect(), flags, palette(), true, m_text, QPalette::WindowText);
}

void TLabel::changeEvent(QEvent* event)
{
    // Also arrives when the font is inherited from a parent, so the size follows that too.
    if (event->type() == QEvent::FontChange)
        fitToText();
    QWidget::changeEvent(event);
}
