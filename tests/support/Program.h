// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's four windows as start-up creates them, in a fresh working folder.

#include "app/SessionEnd.h"
#include "app/Startup.h"
#include "support/TempFolder.h"
#include "windows/main/Main.h"
#include "windows/preparation/Data.h"
#include "windows/preparation/Pw.h"
#include "windows/quiz/Ans.h"

#include <QTest>
#include <gtest/gtest.h>

class ProgramTest : public ::testing::Test
{
protected:
    TempFolder folder;

    void SetUp() override { app::createWindows(); }
    void TearDown() override { app::destroyWindows(); }

    void writeQuestions(const QByteArray& bytes) { folder.write(QStringLiteral("tovi.rec"), bytes); }
    QByteArray questionsFile() const { return folder.read(QStringLiteral("tovi.rec")); }
};
