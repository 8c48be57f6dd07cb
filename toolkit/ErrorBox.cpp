// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ErrorBox.h"

#include "core/runtime/CodePage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace toolkit {
namespace {
QString& titleStorage()
{
    static QString title;
    return title;
}
} // namespace

const QString& applicationTitle()
{
    return titleStorage();
}

void setApplicationTitle(const QString& title)
{
    titleStorage() = title;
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

void showErrorBox(const QString& message)
{
    struct Held
    {
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };
    std::vector<Held> held;
    QPointer<QWidget> active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isEnabled() && !qobject_cast<QMessageBox*>(w)) {
            held.push_back({w, w->focusWidget()});
            w->setEnabled(false);
        }
    }

    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();

    for (const Held& h : held) {
        if (!h.window)
            continue;
        h.window->setEnabled(true);
        // Disabling moved the focus away; give each window back the control that had it.
        if (h.focus && h.focus->isEnabled() && h.focus->isVisible())
            h.focus->setFocus(Qt::OtherFocusReason);
    }
    if (active && active->isVisible())
        active->activateWindow();
}

} // namespace toolkit
