// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Edit.h"

#include "toolkit/ControlSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QProxyStyle>
#include <QTextCharFormat>

using namespace toolkit::support;

// --- TEdit ---------------------------------------------------------------------------------

namespace {
// Gives a line edit a mask character of its own, a font change held back until the first showing,
// and a tint on text past a kept length. The mask goes through a proxy style that answers two
// style hints and passes on the rest. A held-back font is replayed when the form lays itself out
// and calls firstShowing(). The tint is worked out again at each text change once a length is set.
class MaskStyle : public QProxyStyle
{
public:
    // Built from the style's name, the proxy gets a base style of its own; given the application's
    // style object it would take ownership of it.
    MaskStyle(QChar mask) : QProxyStyle(QApplication::style()->name()), m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        // No delay: a typed character is masked at once, never briefly readable.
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
        // Skips QLineEdit's own handling, which takeUpFont() makes up for later.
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
    // However many changes were held back, one event is enough, since the widget already has its
    // latest font.
    QEvent change(QEvent::FontChange);
    QLineEdit::changeEvent(&change);
}

void TEdit::setKeptLength(int count)
{
    if (m_keptLength == 0 && count > 0)
        connect(this, &QLineEdit::textChanged, this, &TEdit::markPastKept);
    m_keptLength = count;
    markPastKept();
}

void TEdit::markPastKept()
{
    // Where the kept characters end in the text: a character outside the basic plane is one.
    qsizetype cut = 0;
    // Steps over surrogate pairs whole: with 2 kept, "a", an emoji and "b" (4 units) give cut 1,
    // then 3, so only "b" is marked.
    for (int kept = 0; cut < text().size() && kept < m_keptLength; ++kept)
        cut += text().at(cut).isHighSurrogate() && cut + 1 < text().size() ? 2 : 1;
    const bool past = m_keptLength > 0 && cut < text().size();
    // A line edit takes character formats only from an input method event; they stay on its
    // text until the next one.
    QList<QInputMethodEvent::Attribute> marks;
    if (past) {
        QTextCharFormat tint;
        tint.setForeground(QColor(160, 0, 0));
        tint.setBackground(QColor(255, 214, 214));
        // The start counts from the cursor: cut 3 with the cursor at 4 gives -1.
        marks.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, int(cut - cursorPosition()),
                                                  int(text().size() - cut), tint));
    }
    // With nothing past the limit the list is empty, and sending it clears an earlier tint.
    QInputMethodEvent event(QString(), marks);
    QLineEdit::inputMethodEvent(&event);
    setToolTip(past ? QStringLiteral("В файл попадут только первые %1 знаков; отмеченные после них "
                                     "не сохранятся.")
                          .arg(m_keptLength)
                    : QString());
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Not when the whole window loses the keyboard: the writer comes back to where they were.
    if (m_homeOnLeave && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

void TEdit::setPasswordChar(QChar mask)
{
    // The old style is deleted only after setStyle() has replaced it, as the field uses it until
    // then.
    QStyle* previous = m_maskStyle;
    m_maskStyle = mask.isNull() ? nullptr : new MaskStyle(mask);
    // setStyle() takes no ownership, so the field is made the parent and frees the style with
    // itself.
    if (m_maskStyle)
        m_maskStyle->setParent(this);
    setStyle(m_maskStyle ? m_maskStyle : QApplication::style());
    setEchoMode(mask.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    delete previous;
}
