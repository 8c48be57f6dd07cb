// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results status, run as root: the judge's own connection to the school's server tried as
// the judge makes it (its account, the unit's PGPASSFILE and home), so that a password file root
// can read but the judge cannot, or one libpq ignores, is caught before results wait for it.

#include <QString>

namespace tools {

// Prints what is wrong with the judge's credentials and what the server answered it.
void probeJudgeConnection(const QString& conninfo);

} // namespace tools
