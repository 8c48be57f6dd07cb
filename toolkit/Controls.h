// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few window and control kinds the program's windows are built from, on Qt Widgets:
// windows with the show and close operations and their handlers, self-sizing labels, push and
// picture buttons, edit fields with a mask character, and stretching picture boxes.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <future>

class TButton;

// The button face colour, which is also every window's background.
QColor clBtnFace();
constexpr QColor clRed{255, 0, 0};
constexpr QColor clBlue{0, 0, 255};
constexpr QColor clYellow{255, 255, 0};
constexpr QColor clGreen{0, 128, 0};
constexpr QColor clAqua{0, 255, 255};
constexpr QColor clBlack{0, 0, 0};

namespace toolkit {
// A font given by its character height in pixels, as the layouts record it.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);
// Families the layouts name that a Linux desktop lacks, mapped to Debian's Cyrillic fonts.
void installFontFallbacks();
// The program's icon, decoded once and shared by every window that shows it; the decoding can
// be started early on another thread, and programIcon() waits for it.
void prepareProgramIcon();
const QIcon& programIcon();
// A picture of the resources read in the format its name gives, with no other format tried.
QImage readResource(const QString& path);
// Where the resources keep the drawing of `path` for screens of twice the pixel density.
QString doubleDensityPath(const QString& path);
} // namespace toolkit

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
    QPushButton* m_default = nullptr;
    QPushButton* m_cancel = nullptr;
};

// A label sized to its text at every change of text or font, on one line. A label given a colour
// of its own fills its extent with it; one that has none shows its window's background through,
// so that where labels overlap, none paints over another's letters. "&" marks the next character
// with an underline and "&&" shows one "&"; no shortcut is registered. In a window not yet shown
// the sizing waits for the first showing.
class TLabel : public QWidget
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
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TForm;
    void fitToText();

    QString m_text;
    bool m_fitPending = false;
};

// A push button pressed by a click, by Space, or by Enter while it has the focus; the arrow keys
// move the focus along the tab order like Tab and Shift+Tab.
class TButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A picture button: a two-image glyph (normal on the left, disabled on the right, the colour of
// the bottom-left pixel transparent) beside its caption. With margin -1 glyph and caption are
// centred together, `spacing` pixels apart; with a margin the glyph stands that far from the left
// edge and, with spacing -1, the caption is centred in the room to its right.
class TBitBtn : public TButton
{
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
    void setGlyph(const QImage& twoImages);
    // The glyph bitmap of the resources; a screen of more than one device pixel per pixel gets
    // its drawing for twice the density, read when first painted there.
    void setGlyphResource(const QString& path);
    void setMargin(int margin)
    {
        m_margin = margin;
        update();
    }
    void setSpacing(int spacing)
    {
        m_spacing = spacing;
        update();
    }
    QPixmap glyph(bool enabled) const { return enabled ? m_normal : m_disabled; }
    // Where the glyph and the caption are drawn, in button coordinates.
    QRect glyphRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void layoutContents(QRect* glyph, QRect* caption) const;
    const QPixmap& shownGlyph();

    QPixmap m_normal;
    QPixmap m_disabled;
    QString m_resource;
    QPixmap m_denseNormal;
    QPixmap m_denseDisabled;
    bool m_denseRead = false;
    int m_margin = -1;
    int m_spacing = 4;
};

// A single-line edit field; with a mask character set it shows that for every character typed.
// In a window not yet shown, a change of font reaches the field's text only at the first showing.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
    void setPasswordChar(QChar mask);

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class TForm;
    void takeUpFont();

    QStyle* m_maskStyle = nullptr;
    bool m_fontPending = false;
};

// A picture box that stretches its picture to fill the whole box. The stretched picture is made
// once for the box's size on the screen and kept.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    // A JPEG picture of the resources, decoded and stretched to the box on another thread while
    // the program goes on starting. On a screen of more than one device pixel per pixel its
    // drawing for twice the density, when there is one, is stretched instead.
    void setPictureResource(const QString& path);
    // Waits for a picture still being decoded; its failure comes out here (Exception).
    const QImage& picture() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Prepared
    {
        QImage picture;
        QImage dense;
        bool denseRead = false;
        QImage stretched;
    };
    static QImage denseOf(const QString& path);
    static QImage stretched(const QImage& source, QSize box, qreal ratio);

    mutable std::future<Prepared> m_preparing;
    mutable QImage m_picture;
    mutable QImage m_dense;
    mutable bool m_denseRead = false;
    mutable QPixmap m_shown;
    QString m_resource;
};

// The two glyph images of a bitmap, each with the bottom-left pixel's colour made transparent.
QPixmap glyphImage(const QImage& twoImages, int index);
