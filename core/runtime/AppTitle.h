// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace runtime {

// The application title from the executable's path: the file name after the last separator, cut
// at its first ".", every character after the first lower-cased.
QString applicationTitle(const QString& executablePath, QChar separator = u'/');

} // namespace runtime
