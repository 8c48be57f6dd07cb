// SPDX-License-Identifier: GPL-3.0-or-later
// What every command answers as a Debian command does: --help and --version, exit code 0.

#include "core/runtime/Version.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(Commands, AnswerHelpAndVersion)
{
    const struct
    {
        const char* program;
        const char* name;
    } commands[] = {{QUIZ_PASSWORD_TOOL, "quiz-password"}, {QUIZ_QUESTIONS_TOOL, "quiz-questions"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.start(QString::fromUtf8(c.program), {QStringLiteral("--version")});
        // Waiting comes first: the exit code and the full output are there once the process has
        // ended, and the same QProcess can then be started again.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        // Just the first line is compared; what follows it is left open.
        EXPECT_EQ(p.readAllStandardOutput().split('\n').first(),
                  QByteArray(c.name) + " (Velt quiz) " + runtime::programVersion());

        p.start(QString::fromUtf8(c.program), {QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        // The usage line is expected in Russian, and the process inherits the test's environment,
        // so the test needs a locale that does not ask for English.
        EXPECT_TRUE(p.readAllStandardOutput().startsWith("Использование: " + QByteArray(c.name)));
    }
}
