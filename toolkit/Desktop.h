// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window tells the desktop about itself beyond what Qt says for it. On an X11 desktop a
// window owned by another gets no task bar entry of its own and stays with its owner (stacked
// above it, minimised with it). Elsewhere (offscreen, Wayland) these do nothing.

class QWidget;

namespace toolkit {

// Before the window is mapped: no task bar entry (_NET_WM_STATE_SKIP_TASKBAR).
void keepOffTaskBar(QWidget* window);
// Once it is mapped (Qt clears WM_TRANSIENT_FOR when it maps a normal window): the owner's.
void keepWithOwner(QWidget* window, QWidget* owner);

} // namespace toolkit
