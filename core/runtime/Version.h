// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version every command reports, taken from the build.

namespace runtime {

// The project's version ("1.0").
const char* programVersion();

// True when the command line is the command's name and "--version" alone.
bool versionRequested(int argc, char** argv);

// Prints the answer to "--version" (name, version, licence) to standard output and returns the
// exit code 0, so a command can end with it.
int printVersion(const char* command);

} // namespace runtime
