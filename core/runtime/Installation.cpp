// SPDX-License-Identifier: GPL-3.0-or-later
// The installed programs' settings file: the build's constant, whatever the environment says.
// Linked into the installed programs only, never into the core library (see Installation.h).
#include "core/runtime/Installation.h"

namespace runtime {

QString installationSettingsPath()
{
    return QStringLiteral(QUIZ_SETTINGS_FILE);
}

bool isTestBuild()
{
    return false;
}

} // namespace runtime
