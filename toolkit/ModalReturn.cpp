// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ModalReturn.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace toolkit {
namespace {

void activate(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible() || QApplication::activeModalWidget())
        return;
    window->raise();
    window->activateWindow();
    if (focus && focus->window() == window && focus->isEnabled() && focus->isVisible()) {
        // The window's own focus widget is what activation restores; set it too for the moment
        // the activation arrives.
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace

ModalReturn::ModalReturn(QWidget* window) : m_window(window ? window->window() : QApplication::activeWindow())
{
    if (m_window)
        m_focus = m_window->focusWidget();
}

void ModalReturn::giveBack()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_window)
        return;
    activate(m_window, m_focus);
    // The window manager hands the activation on when the box is unmapped, after this returns:
    // to none, or to one of the windows that were open. A window shown since (the one whose
    // failing show handler brought up the box) keeps it.
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            open.emplace_back(w);
    }
    QTimer::singleShot(50, m_window.data(), [window = m_window, focus = m_focus, open = std::move(open)] {
        QWidget* now = QApplication::activeWindow();
        const bool handedOn = now && std::find(open.begin(), open.end(), now) != open.end();
        if (window && now != window.data() && (!now || handedOn))
            activate(window, focus);
    });
}

} // namespace toolkit
