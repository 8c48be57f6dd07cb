// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows: the show and close operations with their handlers.

#include <QPushButton>
#include <QWidget>

// A control whose sizing waits for its window's first showing; the window calls it then.
class WaitsForFirstShowing
{
public:
    virtual ~WaitsForFirstShowing() = default;
    virtual void firstShowing() = 0;
};

// Whether `control` stands in a window not yet shown: measuring text opens its font, which such a
// window has no need of.
bool waitsForFirstShowing(const QWidget* control);

class TForm : public QWidget
{
    Q_OBJECT
    // A window's text is its caption.
    Q_PROPERTY(QString text READ windowTitle WRITE setWindowTitle)
public:
    explicit TForm(QWidget* parent = nullptr);

    // Show: a hidden window runs FormShow (a failure goes to the error box at once and the
    // showing goes on), is centred at its first showing, displayed and activated; a visible one
    // is only brought to the front.
    void showForm();
    // Close, as started by a handler: FormClose runs and its failure travels to the caller;
    // then the window is hidden, or the program told to end if this is the main window.
    void closeForm();

    void setMainForm(bool main) { m_main = main; }
    // The window this one belongs to (not as a Qt parent, which would lay this one out with it):
    // the desktop keeps it with its owner and gives it no task bar entry of its own.
    void setOwner(TForm* owner) { m_owner = owner; }
    // Windows whose layout gives the outer size (frame and title bar included). Whatever frame
    // the desktop adds, the client area at the first showing holds every control whole.
    void setOuterSize(QSize size) { m_outerSize = size; }
    // Pixels the client area keeps free below its lowest control, however tight the frame.
    void setBottomRoom(int pixels) { m_bottomRoom = pixels; }
    // The client size the first showing gives under a frame of these margins.
    QSize clientSizeFor(const QMargins& frame) const;
    // Nothing of a window is on the screen before its first showing: until then its labels wait
    // to size themselves to their texts, and its edit fields to take up a new font.
    bool laidOut() const { return m_laidOut; }
    // Enter (with no modifier) presses the default button from any control that does not take
    // Enter itself; Esc presses the cancel button from anywhere in the window.
    void setDefaultButton(QPushButton* button) { m_default = button; }
    void setCancelButton(QPushButton* button) { m_cancel = button; }

protected:
    virtual void FormShow() {}
    virtual void FormClose() {}

    // Applies the common look: the window font and the button-face background.
    void setWindowFont(const QFont& font);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finishClose();
    void centreOnScreen();
    void layOut();
    QRect controlsBox() const;

    // The frame a window manager adds is known only once the window is on the screen; the first
    // showing is fitted to it then.
    QMargins m_frameUsed;
    bool m_fitToFramePending = false;

    bool m_main = false;
    bool m_shownBefore = false;
    bool m_laidOut = false;
    TForm* m_owner = nullptr;
    QSize m_outerSize;
    int m_bottomRoom = 0;
    QPushButton* m_default = nullptr;
    QPushButton* m_cancel = nullptr;
};
