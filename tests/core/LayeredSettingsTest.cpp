// SPDX-License-Identifier: GPL-3.0-or-later
// The installation's settings as configuration management writes them: a main file and drop-ins
// beside it (quiz.ini.d/*.ini), read in name order after it, the last one's key winning, by every
// reader of the settings.

#include "core/exam/ExamPlan.h"
#include "core/judge/ExamSettings.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Settings.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(LayeredSettings, DropInsOverrideTheMainFileInNameOrder)
{
    TempFolder folder;
    folder.write(QStringLiteral("quiz.ini"), "; the administrator's\n"
                                             "[questions]\nfolder=/srv/main\n"
                                             "[exam]\njudge=/run/main.sock\nattempts=2\nshuffle=off\n"
                                             "[results]\nstore=off\nconnection=host=main\n");
    const QString ini = folder.file(QStringLiteral("quiz.ini"));
    ASSERT_TRUE(QDir().mkdir(folder.file(QStringLiteral("quiz.ini.d"))));
    const auto dropIn = [&](const char* name, const char* text) {
        folder.write(QStringLiteral("quiz.ini.d/") + QString::fromLatin1(name), text);
    };

    // Nothing but the main file yet.
    EXPECT_EQ(questions::questionsFileName(ini), QStringLiteral("/srv/main/tovi.rec"));
    EXPECT_EQ(judge::readExamSettings(ini).attempts, 2);

    dropIn("20-school.ini", "[questions]\nfolder=/srv/school\n[exam]\nattempts=5\n"
                            "[results]\nstore=postgresql\nconnection=host=db options='-c a=1,b'\n");
    // Read before 20-school.ini (name order), so it loses wherever that one speaks.
    dropIn("10-package.ini", "[questions]\nfolder=/srv/package\n[exam]\njudge=/run/package.sock\n");
    dropIn("30-room.ini", "[exam]\nattempts=1\nshuffle=questions\n");
    dropIn("90-later.ini.dpkg-old", "[questions]\nfolder=/srv/not-an-ini\n");
    dropIn("Z-notes.txt", "[exam]\nattempts=9\n");

    EXPECT_EQ(questions::questionsFileName(ini), QStringLiteral("/srv/school/tovi.rec"));
    const judge::ExamSettings exam = judge::readExamSettings(ini);
    EXPECT_EQ(exam.judge, QStringLiteral("/run/package.sock")) << "a key no later file has";
    EXPECT_EQ(exam.attempts, 1);
    const exam::ExamOptions options =
        exam::readExamOptions(folder.file(QStringLiteral("tovi.rec")), ini, false);
    EXPECT_TRUE(options.shuffleQuestions);
    EXPECT_FALSE(options.shuffleAnswers);
    const results::Settings results = results::readSettings(ini);
    EXPECT_EQ(results.store, results::StoreKind::Postgresql);
    EXPECT_EQ(results.connection, QStringLiteral("host='db' options='-c a=1,b'")) << "the text as written";
    EXPECT_EQ(folder.read(QStringLiteral("quiz.ini")).left(22), QByteArray("; the administrator's\n"));
}
