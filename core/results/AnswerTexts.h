// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answers' texts for the report and the teacher's window. Attempts keep only each
// question's first line; the answers are read from the questions file itself, and only from a
// file whose SHA-256 is still the one the attempts name, so a test edited since never lends its
// new texts to old counts. The file is hashed and read in one pass, so what is hashed is what
// is read.

#include "core/results/Attempt.h"
#include "core/results/Statistics.h"

#include <QString>
#include <vector>

namespace results {

// Adds the answer texts of every whole record of `file`, by the record's hash, when the file is a
// regular file whose SHA-256 is `sha256`; returns whether it was.
bool addAnswerTexts(const QString& file, const QString& sha256, SummaryOptions& options);

// Adds, for each test the attempts name, the texts of its questions file (in the attempt's
// questions folder) where that file still has the attempt's fingerprint. The folder is the
// attempt's word, which a pupil can write: only a regular file there is read, never a FIFO or
// a device that would hang or feed the teacher's command.
void addAnswerTextsOfTests(const std::vector<Attempt>& attempts, SummaryOptions& options);
// The same by (test's SHA-256, questions folder), as Summariser::testFolders gives them.
void addAnswerTextsOfTests(const std::vector<std::pair<QString, QString>>& testFolders,
                           SummaryOptions& options);

} // namespace results
