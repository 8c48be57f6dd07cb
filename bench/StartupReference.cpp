// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start-up: a bare Qt Widgets program with four windows of 20
// controls each, created hidden, of which the first is shown. bench/startup.sh runs it
// side by side with the program.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

namespace {

QWidget* window(int number)
{
    auto* w = new QWidget;
    w->setWindowTitle(QStringLiteral("Window %1").arg(number));
    w->resize(460, 400);
    for (int i = 0; i < 20; ++i) {
        const QRect box(10 + (i % 2) * 220, 10 + (i / 2) * 38, 200, 30);
        const QString text = QStringLiteral("Элемент %1").arg(i + 1);
        QWidget* control = nullptr;
        if (i % 4 == 3)
            control = new QLineEdit(text, w);
        else if (i % 2 == 1)
            control = new QPushButton(text, w);
        else
            control = new QLabel(text, w);
        control->setGeometry(box);
    }
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::array<QWidget*, 4> windows{};
    for (int i = 0; i < 4; ++i)
        windows[i] = window(i + 1);
    windows[0]->show();
    const int code = QApplication::exec();
    for (QWidget* w : windows)
        delete w;
    return code;
}
