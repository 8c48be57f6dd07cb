// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard stays where it was across a modal box: made before the box comes up, this gives
// the window that was active back its activation and its control back the focus once the box has
// gone.

#include <QPointer>
#include <QWidget>

namespace toolkit {

class ModalReturn
{
public:
    // The window that is active now, or `window` when given.
    explicit ModalReturn(QWidget* window = nullptr);
    ~ModalReturn() { giveBack(); }
    ModalReturn(const ModalReturn&) = delete;
    ModalReturn& operator=(const ModalReturn&) = delete;

    // Raises and activates the window and focuses its control; once more after the desktop has
    // handled the box's going, since a window manager picks a window of its own then (openbox
    // the owner's owner: the main window behind the quiz window).
    void giveBack();

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    bool m_done = false;
};

} // namespace toolkit
