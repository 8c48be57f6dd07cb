// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results grant: one more attempt at a test beyond the judge's limit, for one pupil.

#include <QStringList>

namespace tools {

int grantAttempt(const QStringList& args);

} // namespace tools
