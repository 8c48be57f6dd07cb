// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ErrorBox.h"
#include "core/runtime/Division.h"
#include "core/runtime/Failures.h"
#include "support/Modal.h"
#include "support/QtPrint.h"
#include "toolkit/Guard.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

// The rule compares the last character with the full stop in character order. "?" (0x3F), "/"
// (0x2F), ":" (0x3A) and letters, Cyrillic included, come after "." (0x2E) and get one added; "!",
// ")", ",", "-" and a space come before it and are left alone, as are a final "." and an empty
// message. Hence "Really?" becomes "Really?.".
TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt)
{
    const struct
    {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Division by zero", "Division by zero."},
        {"I/O error 103", "I/O error 103."},
        {"Already a sentence.", "Already a sentence."},
        {"Stop!", "Stop!"},
        {"(see above)", "(see above)"},
        {"a, b,", "a, b,"},
        {"trailing ", "trailing "},
        {"Really?", "Really?."},
        {"path/", "path/."},
        {"key:", "key:."},
        {"", ""},
        {"Файл не найден", "Файл не найден."},
        {"-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(toolkit::errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

TEST(Guard, FailureIsShownInTheErrorBoxAndTheProgramGoesOn)
{
    QWidget window;
    window.show();
    window.activateWindow();
    // The window has to be active before the failure, or the check that it is active again
    // afterwards would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    BoxCatcher catcher;
    bool after = false;
    const bool ok = toolkit::guarded([&] {
        throw EInOutError(runtime::IoCode::FileNotOpen);
        after = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(after) << "a failure ends the handler";
    ASSERT_EQ(catcher.count(), 1);
    const SeenBox& box = catcher.boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Quiz"));
    EXPECT_EQ(box.text, QStringLiteral("I/O error 103."));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_EQ(box.enabledWindows, 0) << "the program's windows are disabled while the box is up";
    EXPECT_FALSE(box.okHasIcon) << "a plain OK, whatever the desktop's theme";
    EXPECT_TRUE(box.hasWindowIcon) << "the program's icon on its title bar";
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window that was active is again";
    // A handler that returns normally gives true, the other half of the result.
    EXPECT_TRUE(toolkit::guarded([] {}));
}

TEST(Guard, WhateverAHandlerThrowsEndsInTheBox)
{
    // The kinds of thrown value differ in where the text comes from: the program's own failure and
    // a std::exception bring theirs, the latter read as UTF-8, while an int carries none and gets
    // a fixed message.
    const struct
    {
        const char* name;
        std::function<void()> handler;
        const char* shown;
    } cases[] = {
        {"a failure of the program",
         [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); },
         "'x' is not a valid integer value."},
        {"a library's std::exception", [] { throw std::runtime_error("поток закрыт"); }, "поток закрыт."},
        {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc."},
        {"anything else", [] { throw 42; }, "Unknown failure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCatcher catcher;
        EXPECT_FALSE(toolkit::guarded(c.handler));
        EXPECT_EQ(catcher.count(), 1);
        EXPECT_EQ(catcher.lastText(), QString::fromUtf8(c.shown));
    }
}

TEST(Guard, DivisionByZeroInAHandlerIsAFailureNotASignal)
{
    BoxCatcher catcher;
    // volatile keeps the compiler from seeing the zero in advance. Plain integer division by zero
    // is undefined in C++, so the handler divides through runtime::divide, which reports it as a
    // failure.
    volatile int zero = 0;
    toolkit::guarded([&] { (void)runtime::divide(1, static_cast<int>(zero)); });
    EXPECT_EQ(catcher.lastText(), QStringLiteral("Division by zero."));
}

namespace {
// A desktop theme that puts icons on dialog buttons, as some do.
class IconsOnDialogButtons : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Changes this one answer and passes each other hint on, so the rest of the look stays that of
    // the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons
                   ? 1
                   : QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

TEST(ErrorBox, OkCarriesNoIconWhateverTheTheme)
{
    const QString styleName = QApplication::style()->name();
    // setStyle takes ownership and deletes the application's previous style, so the proxy wraps a
    // new style made from the saved name, not the current object.
    QApplication::setStyle(new IconsOnDialogButtons(QStyleFactory::create(styleName)));
    BoxCatcher catcher;
    toolkit::guarded([] { throw EInOutError(runtime::IoCode::DiskFull); });
    // Put back before the checks, since a failed ASSERT leaves the test at once and the following
    // tests would run with icons.
    QApplication::setStyle(styleName);
    ASSERT_EQ(catcher.count(), 1);
    EXPECT_FALSE(catcher.boxes()[0].okHasIcon);
    EXPECT_TRUE(catcher.boxes()[0].hasWindowIcon);
}
