// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the tables of the Results page and of an attempt write their cells: a number to the
// right, and an answer by its number and, where the test's file still has it, its text.

#include "core/results/Statistics.h"

#include <QString>
#include <QTableWidgetItem>

namespace teacher {

QTableWidgetItem* resultsCell(const QString& text, bool number = false);

// Answer `answer` (1 to 5; any other: none given) of the question whose record hash is
// `recordHash`, with its text from `texts` when known.
QString answerText(int answer, const QString& recordHash, const results::SummaryOptions& texts);

} // namespace teacher
