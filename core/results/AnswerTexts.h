// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answers' texts for the report and the teacher's window. Attempts keep only each
// question's first line; the answers are read from the questions file itself, and only from a
// file whose SHA-256 is still the one the attempts name, so a test edited since never lends its
// new texts to old counts.

#include "core/results/Attempt.h"
#include "core/results/Statistics.h"

#include <QString>
#include <vector>

namespace results {

// Adds the answer texts of every whole record of `file`, by the record's hash; nothing when the
// file cannot be read.
void addAnswerTexts(const QString& file, SummaryOptions& options);

// Adds, for each test the attempts name, the texts of its questions file where that file (in the
// attempt's questions folder) still has the attempt's fingerprint.
void addAnswerTextsOfTests(const std::vector<Attempt>& attempts, SummaryOptions& options);

} // namespace results
