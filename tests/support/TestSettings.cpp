// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file of every test program and of the tests' builds of the quiz and the commands,
// linked in place of core/runtime/Installation.cpp: never the installation's, so that the tests
// find the computer as it was. A process takes the file that QUIZ_TEST_SETTINGS_FILE names (a
// test gives each program it starts a file of its own), else one in a temporary folder of its
// own; a test may choose another for its process (support/Settings.h).

#include "core/runtime/Installation.h"
#include "support/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <unistd.h>
#include <utility>

namespace runtime {
namespace {

// Removed when the process that made it ends, not when a child it forked does.
class OwnFolder
{
public:
    OwnFolder() : m_dir(QDir::tempPath() + QStringLiteral("/quiz-test-settings-XXXXXX")), m_owner(::getpid())
    {
        if (!m_dir.isValid())
            qFatal("cannot make a settings folder for the test: %s", qPrintable(m_dir.errorString()));
        m_dir.setAutoRemove(false);
    }
    ~OwnFolder()
    {
        if (::getpid() == m_owner)
            QDir(m_dir.path()).removeRecursively();
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    QString file() const { return m_dir.filePath(QStringLiteral("velt/quiz.ini")); }

private:
    QTemporaryDir m_dir;
    pid_t m_owner;
};

// The file this process was started with, fixed at its first use.
const QString& givenFile()
{
    static const QString file = [] {
        const QString given = qEnvironmentVariable("QUIZ_TEST_SETTINGS_FILE");
        if (!given.isEmpty())
            return given;
        static const OwnFolder own;
        return own.file();
    }();
    return file;
}

// Made at start, before a test forks: a child takes its parent's file and leaves the folder to it.
const bool madeAtStart = !givenFile().isEmpty();

// A function's own static, so that it exists before any other file's start-up code asks.
QString& chosenFile()
{
    static QString file;
    return file;
}

} // namespace

QString installationSettingsPath()
{
    return chosenFile().isEmpty() ? givenFile() : chosenFile();
}

bool isTestBuild()
{
    return true;
}

QString setInstallationSettingsPath(const QString& file)
{
    return std::exchange(chosenFile(), file);
}

} // namespace runtime
