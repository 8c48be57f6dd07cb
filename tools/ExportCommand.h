// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-results export: the attempts, or each question they asked, as CSV or as a .xlsx sheet.

#include <QStringList>

namespace tools {

int exportAttempts(const QStringList& args);

} // namespace tools
