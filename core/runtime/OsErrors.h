// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Maps a POSIX errno onto the table of I/O codes (core/runtime/Failures.h).

#include "core/runtime/Failures.h"

namespace runtime {

// `pathMissing` tells an ENOENT whose folder is gone (PathNotFound) from a missing file.
IoCode ioCodeForErrno(int posixErrno, bool pathMissing = false);

} // namespace runtime
