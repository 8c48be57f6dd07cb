// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the test programs that need Qt's application object but no display: Qt SQL
// loads its drivers through it.

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
