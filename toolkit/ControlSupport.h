// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the controls' own files share and no window needs.

#include "toolkit/Form.h"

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

// Measuring text opens its font, which a window not yet shown has no need of.
inline bool waitsForFirstShowing(const QWidget* control)
{
    const auto* form = qobject_cast<const TForm*>(control->window());
    return form && !form->laidOut();
}

} // namespace toolkit::support
