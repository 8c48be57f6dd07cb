// SPDX-License-Identifier: GPL-3.0-or-later
// The installed programs take the settings file the build fixed, whatever a pupil's environment
// says; the tests' way of moving it (support/TestSettings.cpp) is in the tests' builds only, never
// in the installed programs nor in the libraries they are made of.

#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void plant(const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write("[questions]\nfolder=/tmp/planted\n") < 0)
        qFatal("cannot plant a settings file");
}

} // namespace

TEST(InstalledSettings, NoEnvironmentMovesTheInstalledProgramsFile)
{
    // A settings file wherever a program might be led to look for one: the XDG folders, the
    // home, the tests' own variable, the working folder.
    QTemporaryDir planted;
    const QString own = planted.filePath(QStringLiteral("tests/velt/quiz.ini"));
    for (const char* file :
         {"home/.config/velt/quiz.ini", "config-home/velt/quiz.ini", "config-dirs-1/velt/quiz.ini",
          "config-dirs-2/velt/quiz.ini", "home/velt/quiz.ini", "quiz.ini", "velt/quiz.ini"})
        plant(planted.filePath(QString::fromUtf8(file)));
    plant(own);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), planted.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), planted.filePath(QStringLiteral("config-home")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), planted.filePath(QStringLiteral("config-dirs-1")) + u':' +
                                                      planted.filePath(QStringLiteral("config-dirs-2")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), planted.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), planted.path());
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), own);

    // The help of the quiz and of the teacher's workspace names the file each reads, and reads
    // none. The tests' builds show that the name comes from the program's settings file: there it
    // is the test's own.
    const struct
    {
        const char* program;
        QString named;
    } cases[] = {
        {QUIZ_INSTALLED_QUIZ, QStringLiteral(QUIZ_SETTINGS_FILE)},
        {QUIZ_INSTALLED_TEACHER, QStringLiteral(QUIZ_SETTINGS_FILE)},
        {QUIZ_TEST_QUIZ, own},
        {QUIZ_TEST_TEACHER, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(planted.path());
        p.start(QString::fromUtf8(c.program), {QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(help.contains(QStringLiteral("настройки компьютера (%1)").arg(c.named)))
            << help.toStdString();
    }
}

TEST(InstalledSettings, OnlyTheTestsBuildsCanBeGivenAnotherFile)
{
    // What only the tests' half of the link-time choice holds: the variable it reads, the setter.
    const QByteArray marks[] = {"QUIZ_TEST_SETTINGS_FILE", "setInstallationSettingsPath"};
    const struct
    {
        const char* file;
        bool tests;
    } files[] = {
        {QUIZ_INSTALLED_QUIZ, false},        {QUIZ_INSTALLED_TEACHER, false},
        {QUIZ_INSTALLED_PASSWORD, false},    {QUIZ_INSTALLED_QUESTIONS, false},
        {QUIZ_INSTALLED_RESULTS, false},     {QUIZ_CORE_LIBRARY, false},
        {QUIZ_FORMATS_LIBRARY, false},       {QUIZ_WINDOWS_LIBRARY, false},
        {QUIZ_TEACHER_LIBRARY, false},       {QUIZ_RESULTS_LIBRARY, false},
        {QUIZ_RECORDING_MODULE_FILE, false}, {QUIZ_TEST_QUIZ, true},
        {QUIZ_TEST_TEACHER, true},           {QUIZ_TEST_PASSWORD, true},
        {QUIZ_TEST_QUESTIONS, true},         {QUIZ_TEST_RESULTS, true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        QFile binary(QString::fromUtf8(f.file));
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        const QByteArray bytes = binary.readAll();
        for (const QByteArray& mark : marks)
            EXPECT_EQ(bytes.contains(mark), f.tests) << mark.constData();
    }
}
