// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results report: one HTML page of each test's marks, questions and pupils' answers.

#include <QStringList>

namespace tools {

int writeReport(const QStringList& args);

} // namespace tools
