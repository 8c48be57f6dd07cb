// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results send and quarantine: the attempts waiting for the school's server, sent now,
// and those it refused, shown and queued again.

#include <QStringList>

namespace tools {

int sendNow(const QStringList& args);
int showQuarantine(const QStringList& args);

} // namespace tools
