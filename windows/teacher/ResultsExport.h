// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows the Results page shows, written out for a spreadsheet: CSV (UTF-8 with a byte-order
// mark and ";", which spreadsheets set up for Russian expect) and .xlsx with typed cells
// (numbers as numbers, times as dates). Both replace the target only when whole.

#include "windows/teacher/AttemptModel.h"

#include <QString>

namespace teacher {

// Throw an Exception with the reason when the file cannot be written.
void writeCsv(const AttemptModel& model, const QString& path);
void writeXlsx(const AttemptModel& model, const QString& path);

} // namespace teacher
