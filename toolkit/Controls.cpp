// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Controls.h"

#include "toolkit/Desktop.h"
#include "toolkit/Guard.h"
#include "toolkit/Jpeg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWindow>

QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}

namespace {
struct StandIn
{
    const char* named;
    const char* debian;
};
constexpr StandIn kStandIns[] = {
    {"Baltica", "PT Sans"},
    {"Kudriashov", "PT Serif"},
    {"Times New Roman", "Liberation Serif"},
};
} // namespace

QFont toolkit::pixelFont(const QString& family, int pixelHeight, bool bold)
{
    // A family this system lacks is asked for by its stand-in's name at once: looking for the
    // missing one and its fallbacks first costs a millisecond for each face at start-up.
    QString shown = family;
    for (const StandIn& s : kStandIns) {
        if (family == QLatin1String(s.named) && !QFontDatabase::hasFamily(family))
            shown = QString::fromLatin1(s.debian);
    }
    QFont font(shown);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void toolkit::installFontFallbacks()
{
    for (const StandIn& s : kStandIns)
        QFont::insertSubstitution(QString::fromLatin1(s.named), QString::fromLatin1(s.debian));
}

namespace {
std::shared_future<QImage>& programIconImage()
{
    static std::shared_future<QImage> image;
    return image;
}
} // namespace

void toolkit::prepareProgramIcon()
{
    if (!programIconImage().valid())
        programIconImage() = std::async(std::launch::async, [] {
                                 return readResource(QStringLiteral(":/pictures/icon.ico"));
                             }).share();
}

const QIcon& toolkit::programIcon()
{
    prepareProgramIcon();
    static const QIcon icon(QPixmap::fromImage(programIconImage().get()));
    return icon;
}

QImage toolkit::readResource(const QString& path)
{
    // Left to find the format itself, Qt asks every image plugin about the data (and loads them).
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QString toolkit::doubleDensityPath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? path.left(dot) + QStringLiteral("@2x") + path.mid(dot)
                       : path + QStringLiteral("@2x");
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
        toolkit::guarded([this] { FormShow(); });
        if (!m_shownBefore) {
            m_shownBefore = true;
            layOut(); // the labels take their sizes before the window is fitted to them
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
    return layout.expandedTo(QSize(box.right() + 1, box.bottom() + 1)).expandedTo(QSize(1, 1));
}

void TForm::layOut()
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    for (TLabel* label : findChildren<TLabel*>()) {
        if (label->m_fitPending)
            label->fitToText();
    }
    for (TEdit* edit : findChildren<TEdit*>())
        edit->takeUpFont();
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

// --- TLabel --------------------------------------------------------------------------------

namespace {
// Measuring text opens its font, which a window not yet shown has no need of.
bool waitsForFirstShowing(const QWidget* control)
{
    const auto* form = qobject_cast<const TForm*>(control->window());
    return form && !form->laidOut();
}

// What a screen reader says: the text as shown, without the accelerator marks ("&x" is "x").
QString withoutMarks(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'\n')
            ++i;
        shown += text[i];
    }
    return shown;
}
} // namespace

TLabel::TLabel(QWidget* parent) : QWidget(parent)
{
    fitToText();
}

void TLabel::fitToText()
{
    if (waitsForFirstShowing(this)) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    resize(sizeHint());
}

void TLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(withoutMarks(text));
    fitToText();
    update();
}

QColor TLabel::color() const
{
    return palette().color(QPalette::Window);
}

void TLabel::setColor(const QColor& colour)
{
    setPaletteColour(this, QPalette::Window, colour);
    setAutoFillBackground(true);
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
    if (event->type() == QEvent::FontChange)
        fitToText();
    QWidget::changeEvent(event);
}

// --- TButton -------------------------------------------------------------------------------

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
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
    const int w = twoImages.width() / 2;
    QImage part = twoImages.copy(index * w, 0, w, twoImages.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = twoImages.pixel(0, twoImages.height() - 1);
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (row[x] == key)
                row[x] = 0;
        }
    }
    return QPixmap::fromImage(part);
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::setGlyph(const QImage& twoImages)
{
    m_normal = glyphImage(twoImages, 0);
    m_disabled = glyphImage(twoImages, 1);
    m_resource.clear();
    m_denseNormal = m_denseDisabled = QPixmap();
    m_denseRead = false;
    update();
}

void TBitBtn::setGlyphResource(const QString& path)
{
    setGlyph(toolkit::readResource(path));
    m_resource = path;
}

const QPixmap& TBitBtn::shownGlyph()
{
    if (devicePixelRatioF() > 1 && !m_resource.isEmpty()) {
        if (!m_denseRead) {
            m_denseRead = true;
            const QImage dense = toolkit::readResource(toolkit::doubleDensityPath(m_resource));
            m_denseNormal = glyphImage(dense, 0);
            m_denseDisabled = glyphImage(dense, 1);
            m_denseNormal.setDevicePixelRatio(2);
            m_denseDisabled.setDevicePixelRatio(2);
        }
        if (!m_denseNormal.isNull())
            return isEnabled() ? m_denseNormal : m_denseDisabled;
    }
    return isEnabled() ? m_normal : m_disabled;
}

void TBitBtn::layoutContents(QRect* glyph, QRect* caption) const
{
    const QSize g = m_normal.isNull() ? QSize(0, 0) : m_normal.size();
    const QSize t = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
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
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect g, t;
    layoutContents(&g, &t);
    if (isDown())
        g.translate(1, 1), t.translate(1, 1);
    const QPixmap& glyph = shownGlyph();
    if (!glyph.isNull())
        p.drawPixmap(g.topLeft(), glyph);
    p.drawItemText(t, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, palette(),
                   isEnabled(), text(), QPalette::ButtonText);
}

// --- TEdit ---------------------------------------------------------------------------------

namespace {
class MaskStyle : public QProxyStyle
{
public:
    MaskStyle(QChar mask) : QProxyStyle(QApplication::style()->name()), m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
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

void TEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && waitsForFirstShowing(this)) {
        m_fontPending = true;
        QWidget::changeEvent(event);
        return;
    }
    QLineEdit::changeEvent(event);
}

void TEdit::takeUpFont()
{
    if (!m_fontPending)
        return;
    m_fontPending = false;
    QEvent change(QEvent::FontChange);
    QLineEdit::changeEvent(&change);
}

void TEdit::setPasswordChar(QChar mask)
{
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
    if (m_preparing.valid())
        m_preparing.wait();
    m_preparing = {};
    m_picture = picture;
    m_resource.clear();
    m_dense = QImage();
    m_denseRead = false;
    m_shown = QPixmap();
    update();
}

void TImage::setPictureResource(const QString& path)
{
    setPicture(QImage());
    m_resource = path;
    const QSize box = size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    m_preparing = std::async(std::launch::async, [path, box, ratio] {
        Prepared ready;
        ready.picture = toolkit::loadJpegResource(path);
        ready.denseRead = ratio > 1;
        if (ready.denseRead)
            ready.dense = denseOf(path);
        ready.stretched = stretched(ready.dense.isNull() ? ready.picture : ready.dense, box, ratio);
        return ready;
    });
}

const QImage& TImage::picture() const
{
    if (m_preparing.valid()) {
        Prepared ready = m_preparing.get(); // a failure leaves nothing to wait for next time
        m_picture = std::move(ready.picture);
        m_dense = std::move(ready.dense);
        m_denseRead = ready.denseRead;
        m_shown = QPixmap::fromImage(std::move(ready.stretched));
    }
    return m_picture;
}

QImage TImage::denseOf(const QString& path)
{
    const QString dense = toolkit::doubleDensityPath(path);
    try {
        if (QFile::exists(dense))
            return toolkit::loadJpegResource(dense);
    } catch (const std::exception&) {
        // a damaged drawing for dense screens: the ordinary one is stretched instead
    }
    return {};
}

QImage TImage::stretched(const QImage& source, QSize box, qreal ratio)
{
    // Stretched once, the way a paint would stretch it, and then only copied. In bands: Qt hands
    // a fill of more than 96 rows to a pool of threads, which it would start for this.
    const QSize device = (QSizeF(box) * ratio).toSize();
    if (device.isEmpty() || source.isNull())
        return {};
    QImage shown(device, QImage::Format_RGB32);
    QPainter stretch(&shown);
    stretch.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target{QPointF(), QSizeF(device)};
    for (int top = 0; top < device.height(); top += 64) {
        stretch.setClipRect(QRect(0, top, device.width(), 64));
        stretch.drawImage(target, source);
    }
    stretch.end();
    shown.setDevicePixelRatio(ratio);
    return shown;
}

void TImage::paintEvent(QPaintEvent*)
{
    try {
        if (picture().isNull())
            return;
    } catch (const std::exception&) {
        return; // reported where the picture was asked for; nothing to paint
    }
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_shown.size() != device || m_shown.devicePixelRatio() != ratio) {
        const QImage* source = &m_picture;
        if (ratio > 1 && !m_resource.isEmpty()) {
            if (!m_denseRead) {
                m_denseRead = true;
                m_dense = denseOf(m_resource);
            }
            if (!m_dense.isNull())
                source = &m_dense;
        }
        m_shown = QPixmap::fromImage(stretched(*source, size(), ratio));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_shown);
}
