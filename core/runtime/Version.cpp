// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Version.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace runtime {

// Points to a string literal, valid for the whole run; the caller must not free it.
const char* programVersion()
{
    return QUIZ_VERSION;
}

// The count is tested first, so argv[1] is read only when it exists; "--version" followed by
// another argument gives false.
bool versionRequested(int argc, char** argv)
{
    return argc == 2 && std::strcmp(argv[1], "--version") == 0;
}

// The licence text appears in the language of the translator installed at that moment, so
// Translations must be created before this call for English.
int printVersion(const char* command)
{
    // The first line in the form "name (package) version", which packagers and scripts read.
    std::printf("%s (Velt quiz) %s\nCopyright (C) 2026 Velt quiz developers\n%s", command, QUIZ_VERSION,
                QCoreApplication::translate("Version",
                                            "Лицензия GPLv3+: GNU GPL версии 3 или более поздней "
                                            "<https://www.gnu.org/licenses/gpl.html>.\n"
                                            "Это свободная программа: её можно изменять и распространять.\n"
                                            "Нет никаких гарантий в пределах, допускаемых законом.\n")
                    .toLocal8Bit()
                    .constData());
    return 0;
}

} // namespace runtime
