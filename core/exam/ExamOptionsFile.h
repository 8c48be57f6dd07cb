// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a test's exam options file ("<test>.exam.ini", core/exam/ExamPlan.h), as the teacher's
// workspace saves it. The file is written whole, in one order: what stands before any group as it
// was, then the group "exam" with shuffle, draw and time first and its other lines (keys this
// program does not know, a seed, comments) after them as they were, then the other groups as
// they were. Writing the same options again gives the same bytes.

#include "core/exam/ExamPlan.h"

#include <QByteArray>
#include <QString>

namespace exam {

// The options file's new text: `old` (the file as it stands; empty: none) with `options` set.
QByteArray optionsFileText(const QByteArray& old, const ExamOptions& options);

// Writes the options of the test `questionsFile` beside it, under the test's writers' lock, with
// the replacing writer (never half-written; owner, group and mode of the old file kept, a new one
// shared with a class folder's group), keeping the old file as its copy 1. Fails with an
// Exception whose message is Russian, the old file as it was.
void writeTestOptions(const QString& questionsFile, const ExamOptions& options);

} // namespace exam
