// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this account may do with a test, as the operating system decides it, and why not more:
// the teacher's workspace opens a test for editing, for viewing or not at all by it.

#include <QString>

namespace questions {

struct TestAccess
{
    enum Level
    {
        None,     // may not read it
        ReadOnly, // may read, but not replace it
        Write,
    } level = None;
    QString why; // for None and ReadOnly, in Russian
    // Any account of the computer may change the test (a single desk, a file or folder open to
    // all): the system keeps no one out, so the workspace asks the installation's password.
    bool everyoneMayWrite = false;
};
TestAccess accessTo(const QString& path);

} // namespace questions
