// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results status: where results go, what waits to be sent, and what went wrong.

#include <QStringList>

namespace tools {

int showStatus(const QStringList& args);

} // namespace tools
