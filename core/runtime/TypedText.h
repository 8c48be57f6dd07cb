// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a person may type where another person reads it (a pupil's name in the results): text
// that shows as it was typed. Control characters, direction marks and overrides, zero-width
// signs and line or paragraph separators can make one name read as another, or hide a part.

#include <QString>

namespace runtime {

bool showsAsTyped(const QString& text);

} // namespace runtime
