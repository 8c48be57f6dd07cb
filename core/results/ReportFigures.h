// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A section's figures in sentences, as the report writes them: how many attempts were finished,
// the marks' mean, median and spread, and the test's reliability (KR-20) with what it means or
// why there is none.

#include "core/results/Statistics.h"

#include <QString>

namespace results::reportparts {

void writeFigures(QString& out, const Summary& s);

} // namespace results::reportparts
