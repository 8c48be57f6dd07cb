// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ErrorBox.h"

#include "core/runtime/CodePage.h"
#include "core/runtime/Failures.h"
#include "toolkit/ModalReturn.h"
#include "toolkit/Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace toolkit {
namespace {
QString& titleStorage()
{
    static QString title;
    return title;
}

FailureAdvice& adviceStorage()
{
    static FailureAdvice advice;
    return advice;
}

// Message boxes only: the password dialog's buttons keep their glyphs.
class MessageBoxStyle : public QProxyStyle
{
public:
    MessageBoxStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

const QString& applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString& title)
{
    titleStorage() = title;
}

void setFailureAdvice(FailureAdvice advice)
{
    adviceStorage() = std::move(advice);
}

QString adviceFor(const Exception& failure) noexcept
{
    try {
        return adviceStorage() ? adviceStorage()(failure) : QString();
    } catch (...) {
        return QString(); // the message itself is still shown
    }
}

void prepareMessageBox(QMessageBox& box)
{
    box.setWindowIcon(programIcon());
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        // Buttons added later ask this style; those made already lose the icons they were given.
        auto* style = new MessageBoxStyle;
        style->setParent(buttons);
        buttons->setStyle(style);
    }
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
}

QString errorBoxText(const QString& message)
{
    if (message.isEmpty())
        return message;
    const QByteArray last = runtime::toCp1251(message.right(message.back().isLowSurrogate() ? 2 : 1));
    if (!last.isEmpty() && static_cast<unsigned char>(last.back()) > static_cast<unsigned char>('.'))
        return message + u'.';
    return message;
}

void showErrorBox(const QString& message, const QString& advice)
{
    struct Held
    {
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };
    std::vector<Held> held;
    ModalReturn back;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isEnabled() && !qobject_cast<QMessageBox*>(w)) {
            held.push_back({w, w->focusWidget()});
            w->setEnabled(false);
        }
    }

    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(advice);
    if (auto* line = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        line->setTextFormat(Qt::PlainText); // a folder's name is no markup
        // One line as the advice is meant, unless it is wider than a box should be.
        line->setMinimumWidth(std::min(line->fontMetrics().horizontalAdvance(advice) + 8, 640));
    }
    prepareMessageBox(box);
    box.exec();

    for (const Held& h : held) {
        if (!h.window)
            continue;
        h.window->setEnabled(true);
        // Disabling moved the focus away; give each window back the control that had it.
        if (h.focus && h.focus->isEnabled() && h.focus->isVisible())
            h.focus->setFocus(Qt::OtherFocusReason);
    }
    back.giveBack();
}

} // namespace toolkit
