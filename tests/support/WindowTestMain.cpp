// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests' main: one QApplication for the whole run, offscreen unless told otherwise
// (test discovery runs this binary without the tests' environment).

#include "app/Startup.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::configureApplication(QStringLiteral("Quiz"));
    return RUN_ALL_TESTS();
}
