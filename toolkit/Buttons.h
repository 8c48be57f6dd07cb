// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Push buttons and picture buttons.

#include <QImage>
#include <QPixmap>
#include <QPushButton>

// A push button pressed by a click, by Space, or by Enter while it has the focus; the arrow keys
// move the focus along the tab order like Tab and Shift+Tab. The focused button shows a dark frame
// inside its edge from the window's first showing on, not only once Tab has been pressed.
class TButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawFocusFrame(QPainter& p) const;
};

// A picture button: a two-image glyph (normal on the left, disabled on the right, the colour of
// the bottom-left pixel transparent) beside its caption. With margin -1 glyph and caption are
// centred together, `spacing` pixels apart; with a margin the glyph stands that far from the left
// edge and, with spacing -1, the caption is centred in the room to its right.
class TBitBtn : public TButton
{
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
    void setGlyph(const QImage& twoImages);
    // The glyph bitmap of the resources; a screen of more than one device pixel per pixel gets
    // its drawing for twice the density, read when first painted there.
    void setGlyphResource(const QString& path);
    void setMargin(int margin)
    {
        m_margin = margin;
        update();
    }
    void setSpacing(int spacing)
    {
        m_spacing = spacing;
        update();
    }
    QPixmap glyph(bool enabled) const { return enabled ? m_normal : m_disabled; }
    // Where the glyph and the caption are drawn, in button coordinates.
    QRect glyphRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void layoutContents(QRect* glyph, QRect* caption) const;
    const QPixmap& shownGlyph();

    QPixmap m_normal;
    QPixmap m_disabled;
    QString m_resource;
    QPixmap m_denseNormal;
    QPixmap m_denseDisabled;
    bool m_denseRead = false;
    int m_margin = -1;
    int m_spacing = 4;
};
