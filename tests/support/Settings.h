// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A settings file of its own for one test, in a fresh folder: while the object lives, this
// process takes it for the installation's. A program a test starts is given it through
// QUIZ_TEST_SETTINGS_FILE, which only the tests' builds read (support/TestSettings.cpp).

#include "core/runtime/Installation.h"

#include <QTemporaryDir>

namespace runtime {

// Makes this process take `file` for its installation's settings; an empty name: the file it
// was given at start again. Returns the file chosen before (empty: none). Only the tests' half
// of the link-time choice (support/TestSettings.cpp) has it.
QString setInstallationSettingsPath(const QString& file);

} // namespace runtime

class TempSettings
{
public:
    TempSettings() : m_before(runtime::setInstallationSettingsPath(file())) {}
    ~TempSettings() { runtime::setInstallationSettingsPath(m_before); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("velt/quiz.ini")); }

private:
    QTemporaryDir m_dir;
    QString m_before;
};
