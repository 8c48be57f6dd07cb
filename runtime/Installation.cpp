// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/Installation.h"

namespace runtime {

QString installationSettingsPath()
{
    return QStringLiteral(QUIZ_SETTINGS_FILE);
}

} // namespace runtime
