// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding and driving controls the way a person sees them: by name, text, state and colour.

#include "toolkit/Buttons.h"
#include "toolkit/Form.h"
#include "toolkit/Label.h"
#include "toolkit/Resources.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

template <typename T = QWidget> T* control(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

inline QString textOf(QWidget* window, const char* name)
{
    QWidget* w = control(window, name);
    return w ? w->property("text").toString() : QString();
}

inline void click(QWidget* window, const char* name)
{
    QTest::mouseClick(control(window, name), Qt::LeftButton);
}

// Types text key by key, any script (QTest::keyClicks knows only ASCII).
inline void typeText(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, len), Qt::NoModifier);
        i += len - 1;
    }
}

// The colour a person sees at a point of a widget.
inline QColor colourAt(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p * w->devicePixelRatioF());
}

// Closes a window as its close box does.
inline bool closeByUser(QWidget* w)
{
    return w->close() || !w->isVisible();
}
