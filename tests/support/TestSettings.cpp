// SPDX-License-Identifier: GPL-3.0-or-later
// Linked only into the tests' builds of the commands: before main, points the command at the
// settings file named by QUIZ_TEST_SETTINGS_FILE, so a test gives each run a file of its own.

#include "core/runtime/Installation.h"

#include <QtGlobal>

namespace {

const bool chosen = [] {
    const QString file = qEnvironmentVariable("QUIZ_TEST_SETTINGS_FILE");
    if (!file.isEmpty())
        runtime::setInstallationSettingsPath(file);
    return true;
}();

} // namespace
