// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Desktop.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace toolkit {
namespace {

// Tells an X11 window manager about owned windows by writing properties straight to the X server
// over Qt's own connection. Both entry points ask for that connection first and return when there
// is none, which is the case on other platforms. One adds a state atom to the window, the other
// names its owner's window id. The connection stays Qt's, and each change ends in a flush because
// xcb only buffers requests.
xcb_connection_t* x11()
{
    const auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 lets the server create a name it does not know yet, so NONE is left for a failed
    // reply.
    Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void keepOffTaskBar(QWidget* window)
{
    xcb_connection_t* c = x11();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    static const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    static const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // Qt merges its own states into what it finds there when it maps the window.
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes, four to an atom: 8 bytes hold 2 atoms.
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
            if (atoms[i] == skip)
                return;
        }
    }
    // Appending keeps the states already there; the search above stops a repeated call from adding
    // a duplicate.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
}

void keepWithOwner(QWidget* window, QWidget* owner)
{
    xcb_connection_t* c = x11();
    // Checked first, as winId() would otherwise create a native window for the owner.
    if (!c || !owner->windowHandle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto ownerId = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &ownerId);
    xcb_flush(c);
}

} // namespace toolkit
