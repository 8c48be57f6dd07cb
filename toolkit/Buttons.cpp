// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Buttons.h"

#include "toolkit/ControlSupport.h"
#include "toolkit/Guard.h"
#include "toolkit/Resources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

using namespace toolkit::support;

// --- TButton -------------------------------------------------------------------------------

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    // Focus comes by Tab and by click alike.
    setFocusPolicy(Qt::StrongFocus);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag doesn't count as a modifier, so keypad Enter and arrows work too; with Ctrl,
    // Alt or Shift held the key goes to QPushButton.
    if (noModifier(event)) {
        if (isEnter(event)) {
            click();
            // Returning here leaves the event accepted, so Enter doesn't travel on to the form and
            // click its default button as well.
            return;
        }
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return;
        default:
            break;
        }
    }
    QPushButton::keyPressEvent(event);
}

void TButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    // Opened only after the base class has finished painting, so the frame lies on top and two
    // painters are never active on the widget at once.
    QPainter p(this);
    drawFocusFrame(p);
}

void TButton::drawFocusFrame(QPainter& p) const
{
    if (!hasFocus())
        return;
    // Two pixels inside the bevel's own outline: clear on the button face, clear of the caption
    // even on the quiz window's 18-pixel answer buttons.
    constexpr int inset = 1, width = 2;
    const QRect r = rect().adjusted(inset, inset, -inset, -inset);
    // Below 4 pixels either way the opposite bands would overlap.
    if (r.width() < 2 * width || r.height() < 2 * width)
        return;
    const QColor ink = palette().color(QPalette::ButtonText);
    p.fillRect(QRect(r.left(), r.top(), r.width(), width), ink);
    // bottom() is the last row inside the rectangle, hence the + 1: on an 18-pixel button it is
    // 16, and the band covers rows 15 and 16.
    p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), ink);
    p.fillRect(QRect(r.left(), r.top(), width, r.height()), ink);
    p.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), ink);
}

// --- TBitBtn -------------------------------------------------------------------------------

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::setGlyph(const QImage& twoImages)
{
    m_normal = glyphImage(twoImages, 0);
    m_disabled = glyphImage(twoImages, 1);
    // Forgetting the path and the dense pair keeps an earlier resource's drawing from being shown
    // in place of this glyph.
    m_resource.clear();
    m_denseNormal = m_denseDisabled = QPixmap();
    m_denseRead = false;
    update();
}

void TBitBtn::setGlyphResource(const QString& path)
{
    setGlyph(toolkit::readResource(path));
    // Must follow setGlyph, which clears the path.
    m_resource = path;
}

const QPixmap& TBitBtn::shownGlyph()
{
    if (devicePixelRatioF() > 1 && !m_resource.isEmpty()) {
        if (!m_denseRead) {
            // Set before reading, so a missing dense drawing is looked for once and not at every
            // paint.
            m_denseRead = true;
            const QImage dense = toolkit::readResource(toolkit::doubleDensityPath(m_resource));
            m_denseNormal = glyphImage(dense, 0);
            m_denseDisabled = glyphImage(dense, 1);
            // At ratio 2 a 32-pixel drawing takes up 16 logical pixels.
            m_denseNormal.setDevicePixelRatio(2);
            m_denseDisabled.setDevicePixelRatio(2);
        }
        if (!m_denseNormal.isNull())
            return isEnabled() ? m_denseNormal : m_denseDisabled;
    }
    return isEnabled() ? m_normal : m_disabled;
}

void TBitBtn::layoutContents(QRect* glyph, QRect* caption) const
{
    // Measured from the ordinary normal glyph whatever is painted, so the layout stays the same
    // when the button is disabled or the screen is dense.
    const QSize g = m_normal.isNull() ? QSize(0, 0) : m_normal.size();
    const QSize t = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    const int gap = (g.width() > 0 && !text().isEmpty()) ? std::max(m_spacing, 0) : 0;
    int glyphLeft, textLeft;
    if (m_margin < 0) {
        // In a 100-pixel button, a 16-pixel glyph, gap 4 and 40-pixel caption total 60: the glyph
        // starts at 20, the caption at 40.
        const int total = g.width() + gap + t.width();
        glyphLeft = (width() - total) / 2;
        textLeft = glyphLeft + g.width() + gap;
    } else {
        glyphLeft = m_margin;
        const int roomLeft = glyphLeft + g.width();
        // With margin 8 and the same sizes, the room starts at 24; spacing -1 puts the caption at
        // 24 + 36 / 2 = 42, spacing 4 at 28.
        textLeft = m_spacing < 0 ? roomLeft + (width() - roomLeft - t.width()) / 2 : roomLeft + m_spacing;
    }
    *glyph = QRect(QPoint(glyphLeft, (height() - g.height()) / 2), g);
    *caption = QRect(QPoint(textLeft, (height() - t.height()) / 2), t);
}

QRect TBitBtn::glyphRect() const
{
    QRect g, t;
    layoutContents(&g, &t);
    return g;
}

QRect TBitBtn::captionRect() const
{
    QRect g, t;
    layoutContents(&g, &t);
    return t;
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style gets no text or icon, since both are drawn below at the places layoutContents
    // gives.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect g, t;
    layoutContents(&g, &t);
    // The pressed look shifts only the painting; glyphRect and captionRect keep giving the
    // unpressed places.
    if (isDown())
        g.translate(1, 1), t.translate(1, 1);
    const QPixmap& glyph = shownGlyph();
    if (!glyph.isNull())
        p.drawPixmap(g.topLeft(), glyph);
    p.drawItemText(t, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, palette(),
                   isEnabled(), text(), QPalette::ButtonText);
    // Needed here because this override doesn't go through TButton::paintEvent.
    drawFocusFrame(p);
}
