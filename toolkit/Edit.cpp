// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Edit.h"

#include "toolkit/ControlSupport.h"

#include <QApplication>
#include <QProxyStyle>

using namespace toolkit::support;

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
