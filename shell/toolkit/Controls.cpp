/*
 * Provides windows, labels, buttons, an edit field and an image area on top of Qt widgets. A TForm
 * appears through showForm, which runs FormShow before the window is visible, and goes away
 * through finishClose, reached from closeForm or from a close by the user. Enter and Esc that the
 * focused control leaves alone come up to the form, which clicks its default or cancel button.
 * Label and form colours live in the widget's palette rather than in fields, and TBitBtn paints
 * from the same layout that glyphRect and captionRect report.
 */
#include "shell/toolkit/Controls.h"

#include "runtime/Fonts.h"
#include "shell/toolkit/Guard.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWindow>

QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// The height is in pixels, not points, so the text keeps its size whatever the screen's resolution
// setting.
QFont toolkit::pixelFont(const QString& family, int pixelHeight, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// Qt turns to a substitute when the first family is not installed. Call this before text is laid
// out, because label sizes follow from the font that is found.
void toolkit::installFontFallbacks()
{
    QFont::insertSubstitution(runtime::windowFontFamily(), runtime::windowFontFallback());
    QFont::insertSubstitution(QStringLiteral("Kudriashov"), QStringLiteral("PT Serif"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

namespace {
void setPaletteColour(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}

bool noModifier(const QKeyEvent* e)
{
    // Enter on the numeric keypad carries KeypadModifier; masking it out lets that key count as
    // unmodified.
    return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}
} // namespace

// --- TForm ---------------------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Closing this window does not count towards Qt's quit on the last window closed; the main
    // form ends the event loop itself in finishClose.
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
    if (isHidden()) {
        // FormShow runs while the window is still hidden, so what it changes is in place at the
        // first paint. The result of guarded is not looked at: the window is shown even if
        // FormShow failed.
        toolkit::guarded([this] { FormShow(); });
        // Centred at the first showing alone; later the window comes back where it was left.
        if (!m_shownBefore) {
            m_shownBefore = true;
            centreOnScreen();
            m_fitToFramePending = true;
        }
        show();
    }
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
    // m_outerSize includes the frame, while resize() takes the inside. For an outer size of
    // 640x480 and a frame of 4 left, right and bottom and 24 on top, the inside becomes 632x452.
    // The lower bound of 1x1 covers a frame larger than the whole.
    if (m_outerSize.isValid())
        resize(m_outerSize.shrunkBy(frame).expandedTo(QSize(1, 1)));
    const QSize outer = size().grownBy(frame);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, outer.width(), outer.height());
    // On a 1920x1080 screen a 640x480 window gets left 640 and top 300. A window larger than the
    // screen gets 0, which keeps its top left corner in view.
    const int left = std::max(0, (area.width() - outer.width()) / 2);
    const int top = std::max(0, (area.height() - outer.height()) / 2);
    move(area.left() + left, area.top() + top);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The system may tell the real frame margins only once the window is on screen. The first of
    // these events that shows a frame other than the one used in centreOnScreen causes one more
    // centring.
    if (m_fitToFramePending && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::WindowActivate)) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame != m_frameUsed) {
            // Cleared before centring, because the resize and move in there send the same events
            // and would lead back here.
            m_fitToFramePending = false;
            centreOnScreen();
        }
    }
    return handled;
}

// Closing from code: an exception from FormClose passes to the caller and the window stays open,
// whereas closeEvent catches it with guarded.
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

// TButton takes a plain Enter itself, so a focused button wins over the default one. A hidden or
// disabled default or cancel button is passed over, and the key goes on to QWidget.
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

// --- TLabel --------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    resize(sizeHint());
}

void TLabel::setText(const QString& text)
{
    m_text = text;
    // What a screen reader says: the text as shown, without the accelerator marks.
    QString shown = text;
    // Drops one ampersand and keeps the character after it, so a doubled one survives as a single:
    // "Save && E&xit" is read as "Save & Exit".
    shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    setAccessibleName(shown);
    resize(sizeHint());
    update();
}

QColor TLabel::color() const
{
    return palette().color(QPalette::Window);
}

void TLabel::setColor(const QColor& colour)
{
    setPaletteColour(this, QPalette::Window, colour);
}

QColor TLabel::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& colour)
{
    setPaletteColour(this, QPalette::WindowText, colour);
}

QSize TLabel::sizeHint() const
{
    // An empty label keeps the width of one space and the height of one line.
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic,
                              m_text.isEmpty() ? QStringLiteral(" ") : m_text);
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    style()->drawItemText(&p, rect(),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, palette(),
                          true, m_text, QPalette::WindowText);
}

void TLabel::changeEvent(QEvent* event)
{
    // The label's size depends on the font, so it is measured again here, also when the font comes
    // from the parent.
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
    QWidget::changeEvent(event);
}

// --- TButton -------------------------------------------------------------------------------

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Keeps Qt's own default-button handling away; which button answers Enter is settled by the
    // focus and by TForm.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    if (noModifier(event)) {
        if (isEnter(event)) {
            click();
            return;
        }
        // Arrow keys walk the tab order, left and up backwards, right and down forwards. With a
        // modifier held they go to QPushButton instead.
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return;
        default:
            break;
        }
    }
    QPushButton::keyPressEvent(event);
}

// --- TBitBtn -------------------------------------------------------------------------------

QPixmap glyphImage(const QImage& twoImages, int index)
{
    if (twoImages.isNull())
        return {};
    // Two pictures of equal width stand side by side: in a 32x16 image index 0 takes columns 0 to
    // 15 and index 1 takes 16 to 31. With an odd width the last column is left out.
    const int w = twoImages.width() / 2;
    const QImage part =
        twoImages.copy(index * w, 0, w, twoImages.height()).convertToFormat(QImage::Format_ARGB32);
    // The bottom left pixel of the whole image gives the transparent colour for both halves, so
    // the disabled picture must use the same background as the normal one.
    const QRgb key = twoImages.pixel(0, twoImages.height() - 1);
    QPixmap pixmap = QPixmap::fromImage(part);
    pixmap.setMask(QBitmap::fromImage(part.createMaskFromColor(key, Qt::MaskInColor)));
    return pixmap;
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::setGlyph(const QImage& twoImages)
{
    m_normal = glyphImage(twoImages, 0);
    m_disabled = glyphImage(twoImages, 1);
    update();
}

// Places glyph and caption, both centred in height. A negative m_margin centres the pair: width
// 100, glyph 16, gap 4 and text 40 make 60, so the glyph starts at 20 and the text at 40.
// Otherwise the glyph starts at m_margin, and a negative m_spacing centres the text in the room to
// its right: margin 4 leaves 80 from x = 20, and the text starts at 40.
void TBitBtn::layoutContents(QRect* glyph, QRect* caption) const
{
    const QSize g = m_normal.isNull() ? QSize(0, 0) : m_normal.size();
    const QSize t = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    // No gap when glyph or caption is missing, or the one that remains would sit off centre.
    const int gap = (g.width() > 0 && !text().isEmpty()) ? std::max(m_spacing, 0) : 0;
    int glyphLeft, textLeft;
    if (m_margin < 0) {
        const int total = g.width() + gap + t.width();
        glyphLeft = (width() - total) / 2;
        textLeft = glyphLeft + g.width() + gap;
    } else {
        glyphLeft = m_margin;
        const int roomLeft = glyphLeft + g.width();
        textLeft = m_spacing < 0 ? roomLeft + (width() - roomLeft - t.width()) / 2 : roomLeft + m_spacing;
    }
    *glyph = QRect(QPoint(glyphLeft, (height() - g.height()) / 2), g);
    *caption = QRect(QPoint(textLeft, (height() - t.height()) / 2), t);
}

QRect TBitBtn::glyphRect() const
{
    QRect g, t;
    layoutContents(&g, &t);
    return g;
}

QRect TBitBtn::captionRect() const
{
    QRect g, t;
    layoutContents(&g, &t);
    return t;
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the bare bevel; glyph and caption are drawn below at the places
    // layoutContents gives.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect g, t;
    layoutContents(&g, &t);
    // The contents move a pixel right and down while the button is held, as if pressed in.
    if (isDown())
        g.translate(1, 1), t.translate(1, 1);
    const QPixmap& glyph = isEnabled() ? m_normal : m_disabled;
    if (!glyph.isNull())
        p.drawPixmap(g.topLeft(), glyph);
    p.drawItemText(t, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, palette(),
                   isEnabled(), text(), QPalette::ButtonText);
}

// --- TEdit ---------------------------------------------------------------------------------

namespace {
// Changes just the password character and its delay; other hints go to the base style. The base is
// made anew from the application style's name, because a proxy handed the style object would take
// ownership of it.
class MaskStyle : public QProxyStyle
{
public:
    MaskStyle(QChar mask) : QProxyStyle(QApplication::style()->name()), m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        // No delay: a typed character is masked at once instead of being readable for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    QChar m_mask;
};
} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
}

void TEdit::setPasswordChar(QChar mask)
{
    // The old style is deleted last, after setStyle has put another in its place, since the widget
    // uses it until then. setStyle does not take ownership, so the new style gets this field as
    // its parent. A null mask returns to the application's style and to readable text.
    QStyle* previous = m_maskStyle;
    m_maskStyle = mask.isNull() ? nullptr : new MaskStyle(mask);
    if (m_maskStyle)
        m_maskStyle->setParent(this);
    setStyle(m_maskStyle ? m_maskStyle : QApplication::style());
    setEchoMode(mask.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    delete previous;
}

// --- TImage --------------------------------------------------------------------------------

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setToolTip(QString());
}

void TImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to fill the widget; its proportions are not kept.
    p.drawImage(rect(), m_picture);
}
