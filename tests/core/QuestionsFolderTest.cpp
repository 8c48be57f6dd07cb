// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionsFolder.h"
#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Looks up the questions file for several settings files: the configured folder joined to
// tovi.rec, or the bare name when the folder is empty, the key is absent or the settings file does
// not exist.
TEST(QuestionsFolder, TheFileInTheFolderTheSettingsNameElseTheBareName)
{
    TempFolder folder;
    // The second folder ends in a slash, which must not be doubled in the result.
    const struct
    {
        const char* ini;
        const char* file;
    } cases[] = {
        {"[questions]\nfolder=/var/lib/velt-quiz/questions\n", "/var/lib/velt-quiz/questions/tovi.rec"},
        {"[questions]\nfolder=/srv/test/\n", "/srv/test/tovi.rec"},
        {"[questions]\nfolder=\n", "tovi.rec"},
        {"[editor]\npasswordHash=x\n", "tovi.rec"},
    };
    for (const auto& c : cases) {
        folder.write(QStringLiteral("quiz.ini"), c.ini);
        EXPECT_EQ(questions::questionsFileName(folder.file(QStringLiteral("quiz.ini"))),
                  QString::fromUtf8(c.file))
            << c.ini;
    }
    EXPECT_EQ(questions::questionsFileName(folder.file(QStringLiteral("missing.ini"))),
              QStringLiteral("tovi.rec"));
}
