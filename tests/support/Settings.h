// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file of its own for one test, in a fresh folder: while the object lives, this
// process takes it for the installation's (core/runtime/Installation.h). A command a test starts is
// given it through QUIZ_TEST_SETTINGS_FILE, which only the tests' builds of the commands read.

#include "core/runtime/Installation.h"

#include <QTemporaryDir>

class TempSettings
{
public:
    TempSettings() : m_before(runtime::installationSettingsPath())
    {
        runtime::setInstallationSettingsPath(file());
    }
    ~TempSettings() { runtime::setInstallationSettingsPath(m_before); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("velt/quiz.ini")); }

private:
    QTemporaryDir m_dir;
    QString m_before;
};
