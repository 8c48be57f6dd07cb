// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's pictures, inline SVG and boxes that scale with the page and print in black and
// white: the marks' distribution, each question's facility, and the bar of the answers chosen.

#include "core/results/Statistics.h"

#include <QString>

namespace results::reportparts {

void writeMarksChart(QString& out, const Summary& s);
// With its note.
void writeFacilityChart(QString& out, const Summary& s);
// For a cell of the questions' table.
void writeChoicesBar(QString& out, const QuestionStats& q);
// What the choice bars' shades and patterns mean, drawn as the bars are.
void writeChoicesLegend(QString& out);

} // namespace results::reportparts
