// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Labels that size themselves to their text.

#include "toolkit/Form.h"

#include <QColor>
#include <QWidget>

// A label sized to its text at every change of text or font, on one line. A label given a colour
// of its own fills its extent with it; one that has none shows its window's background through,
// so that where labels overlap, none paints over another's letters. "&" marks the next character
// with an underline and "&&" shows one "&"; no shortcut is registered. In a window not yet shown
// the sizing waits for the first showing.
class TLabel : public QWidget, public WaitsForFirstShowing
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit TLabel(QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QColor color() const;
    void setColor(const QColor& colour);
    QColor fontColor() const;
    void setFontColor(const QColor& colour);
    // A one-pixel outline of this colour around every glyph, for a text colour too close to the
    // background to be read on its own; an invalid colour draws none.
    void setOutlineColor(const QColor& colour);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void firstShowing() override
    {
        if (m_fitPending)
            fitToText();
    }
    void fitToText();

    QString m_text;
    QColor m_outline;
    bool m_fitPending = false;
};
