// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Installation.h"

namespace runtime {
namespace {

// A function's own static, so that it exists before any other file's start-up code sets it.
QString& chosenFile()
{
    static QString file;
    return file;
}

} // namespace

QString installationSettingsPath()
{
    return chosenFile().isEmpty() ? QStringLiteral(QUIZ_SETTINGS_FILE) : chosenFile();
}

void setInstallationSettingsPath(const QString& file)
{
    chosenFile() = file;
}

} // namespace runtime
