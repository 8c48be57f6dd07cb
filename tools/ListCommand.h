// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results list: the attempts as a table on the terminal, in the order they were started.

#include <QStringList>

namespace tools {

int listAttempts(const QStringList& args);

} // namespace tools
