// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a run ends: the event loop, which the main window's close or the session or the system
// ends (a quit from the platform or the session manager, SIGTERM, SIGHUP, SIGINT), and the work
// to do however it ends.

#include <functional>

namespace app {

// Work to do when the program ends, however it ends: the main window closed, the session or the
// system ending it, or even the display going away. Each hook runs once per run, before the
// windows are destroyed; it must not need the display. A failure is reported on stderr, and the
// next hook runs.
void atShutdown(std::function<void()> hook);
// The event loop until the main window is closed or the session or the system ends the program
// (none of the windows' close handlers runs then); returns the loop's exit code.
int runEventLoop();
// Qt ends the process with exit() when its display connection breaks: the hooks run then too,
// and the process ends with 1. Call it again once something the hooks use has made statics of
// its own (a database opened): exit() destroys those before any handler registered earlier.
void runHooksAtExit();
// The hooks, at the end of a run that returned from its event loop.
void runShutdownHooksNow() noexcept;

} // namespace app
