// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a POSIX errno means to the program: its code in the table of I/O codes
// (core/runtime/Failures.h) and its cause in words, from one table; and the one loop that writes
// a whole buffer to a descriptor.

#include "core/runtime/Failures.h"

#include <QString>

namespace runtime {

// `pathMissing` tells an ENOENT whose folder is gone (PathNotFound) from a missing file.
IoCode ioCodeForErrno(int posixErrno, bool pathMissing = false);

// The cause for a person, in Russian with the system's English words after it.
QString systemCause(int posixErrno);

// Writes all `size` bytes, going on after a signal. Returns 0, or the errno of the failure
// (ENOSPC for a write that took nothing).
int writeAll(int fd, const char* data, qint64 size);

} // namespace runtime
