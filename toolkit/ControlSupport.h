// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the controls' own files share and no window needs.

#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace toolkit::support {

inline void setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}

inline bool noModifier(const QKeyEvent* e)
{
    return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

inline bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace toolkit::support
