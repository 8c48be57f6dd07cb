// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/AppTitle.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

// The title is the file name up to its first dot, so "My.Quiz.exe" gives "My" and ".hidden" gives
// nothing. Dots in folder names do not count. A name all in capitals keeps just the first; one in
// small letters stays as it is.
TEST(ApplicationTitle, FromTheExecutablesFileName)
{
    const struct
    {
        const char* path;
        QChar separator;
        const char* title;
    } cases[] = {
        {"C:\\APPS\\QUIZ.EXE", u'\\', "Quiz"}, {"c:\\apps\\quiz.exe", u'\\', "quiz"},
        {"D:\\X\\My.Quiz.exe", u'\\', "My"},   {"C:\\APPS\\QUIZ", u'\\', "Quiz"},
        {"/usr/bin/QUIZ.bin", u'/', "Quiz"},   {"/opt/a.b/quiz", u'/', "quiz"},
        {"/opt/ТЕСТ.exe", u'/', "Тест"},       {"QUIZ", u'/', "Quiz"},
        {"/usr/bin/.hidden", u'/', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(runtime::applicationTitle(QString::fromUtf8(c.path), c.separator),
                  QString::fromUtf8(c.title));
    }
}
