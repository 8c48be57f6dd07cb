// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/QuestionsFolder.h"

#include "core/runtime/Installation.h"
#include "core/runtime/LayeredSettings.h"

#include <QDir>

namespace questions {

// Builds the path of the test file from a folder setting, falling back to a bare name that the
// system takes from the current folder.
QString questionsFolder(const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return {};
    return runtime::layeredValue(settingsFile, QStringLiteral("questions/folder")).toString().trimmed();
}

QString questionsFileName(const QString& settingsFile)
{
    const QString name = QStringLiteral("tovi.rec");
    const QString folder = questionsFolder(settingsFile);
    // filePath() only joins the strings: "/srv/q" gives "/srv/q/tovi.rec", whether or not that
    // folder exists.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString questionsFileName()
{
    return questionsFileName(runtime::installationSettingsPath());
}

} // namespace questions
