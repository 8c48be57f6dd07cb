// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catching the program's modal boxes in a test: arm before the action that raises one; the box
// is read and dismissed from inside its own event loop, and the action then returns.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <vector>

struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The program's windows that were enabled while the box was up.
    int enabledWindows = 0;
    QString informative;
    // Whether the informative text shows on one line.
    bool informativeOnOneLine = false;
    bool okHasIcon = false;
    bool hasWindowIcon = false;
};

class BoxCatcher
{
public:
    BoxCatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    const std::vector<SeenBox>& boxes() const { return m_boxes; }
    int count() const { return static_cast<int>(m_boxes.size()); }
    QString lastText() const { return m_boxes.empty() ? QStringLiteral("<no box>") : m_boxes.back().text; }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenBox seen;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != box && w->isVisible() && w->isEnabled() && !qobject_cast<QMessageBox*>(w))
                ++seen.enabledWindows;
        seen.informative = box->informativeText();
        if (auto* line = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            seen.informativeOnOneLine =
                line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            seen.okHasIcon = !ok->icon().isNull();
        seen.hasWindowIcon = !box->windowIcon().isNull();
        m_boxes.push_back(seen);
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    }

    QTimer m_timer;
    std::vector<SeenBox> m_boxes;
};
