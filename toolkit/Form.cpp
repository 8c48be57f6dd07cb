// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Form.h"

#include "toolkit/ControlSupport.h"
#include "toolkit/Desktop.h"
#include "toolkit/Guard.h"
#include "toolkit/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

using namespace toolkit::support;

bool waitsForFirstShowing(const QWidget* control)
{
    const auto* form = qobject_cast<const TForm*>(control->window());
    return form && !form->laidOut();
}

// --- TForm ---------------------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    setPaletteColour(this, QPalette::Window, clBtnFace());
}

void TForm::setWindowFont(const QFont& font)
{
    setFont(font);
    setPaletteColour(this, QPalette::WindowText, clBlack);
}

void TForm::showForm()
{
    // A window just shown is on top already; raising it is for one that was shown before.
    const bool wasShown = !isHidden();
    if (!wasShown) {
        toolkit::guarded([this] { FormShow(); });
        if (!m_shownBefore) {
            m_shownBefore = true;
            layOut(); // the labels take their sizes before the window is fitted to them
            centreOnScreen();
            m_fitToFramePending = true;
        }
        show();
    }
    if (wasShown)
        raise();
    activateWindow();
    // A platform that kept its focus on this window while it was hidden sends no activation
    // when it is shown again; make the window the active one here.
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
    // The control that had the focus when the window was hidden gets it back.
    if (QWidget* focus = focusWidget(); focus && !focus->hasFocus())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::centreOnScreen()
{
    create(); // the window's frame, where the system tells it, counts in its outer size
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_frameUsed = frame;
    if (m_outerSize.isValid())
        resize(clientSizeFor(frame));
    const QSize outer = size().grownBy(frame);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, outer.width(), outer.height());
    const int left = std::max(0, (area.width() - outer.width()) / 2);
    const int top = std::max(0, (area.height() - outer.height()) / 2);
    move(area.left() + left, area.top() + top);
}

QRect TForm::controlsBox() const
{
    QRect box;
    for (QObject* child : children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w && !w->isWindow() && !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden()))
            box |= w->geometry();
    }
    return box;
}

QSize TForm::clientSizeFor(const QMargins& frame) const
{
    // The layout's outer size leaves less room inside a desktop's frame than its controls take;
    // the window grows by what they need.
    const QSize layout = m_outerSize.isValid() ? m_outerSize.shrunkBy(frame) : size();
    const QRect box = controlsBox();
    return layout.expandedTo(QSize(box.right() + 1, box.bottom() + 1 + m_bottomRoom)).expandedTo(QSize(1, 1));
}

void TForm::layOut()
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* control = dynamic_cast<WaitsForFirstShowing*>(child))
            control->firstShowing();
    }
}

void TForm::showEvent(QShowEvent* event)
{
    layOut();
    QWidget::showEvent(event);
    // The quiz window, the editor and the dialog belong to the main window: only it has an entry
    // on the task bar.
    if (m_owner && windowHandle()) {
        toolkit::keepOffTaskBar(this);
        // Qt makes a dialog the transient of the whole program already; made the main window's,
        // it would be shown with the main window's icon.
        if (windowType() == Qt::Dialog)
            return;
        m_owner->winId();
        windowHandle()->setTransientParent(m_owner->windowHandle());
        // Once the window is mapped, which follows this event.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_owner && isVisible())
                    toolkit::keepWithOwner(this, m_owner);
            },
            Qt::QueuedConnection);
    }
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (m_fitToFramePending && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::WindowActivate)) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame != m_frameUsed) {
            m_fitToFramePending = false;
            centreOnScreen();
        }
    }
    return handled;
}

void TForm::closeForm()
{
    FormClose();
    finishClose();
}

void TForm::finishClose()
{
    if (m_main) {
        // Ends the event loop without asking any other window to close.
        QCoreApplication::exit(0);
    }
    hide();
}

void TForm::closeEvent(QCloseEvent* event)
{
    m_fitToFramePending = false;
    // A close by the user: a failing close handler keeps the window open.
    event->ignore();
    if (toolkit::guarded([this] { FormClose(); }))
        finishClose();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    if (noModifier(event)) {
        if (isEnter(event) && m_default && m_default->isEnabled() && m_default->isVisible()) {
            m_default->click();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_cancel && m_cancel->isEnabled() && m_cancel->isVisible()) {
            m_cancel->click();
            return;
        }
    }
    // Esc does nothing in a window without a cancel button (QWidget would not close it anyway).
    QWidget::keyPressEvent(event);
}
