// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Times and numbers as quiz-results writes them in its list, its CSV and its messages. The
// list and the CSV write them straight into a buffer of their own: Qt's conversion and
// formatter would cost more than reading the row.

#include <QDateTime>
#include <QString>

namespace tools {

// "yyyy-MM-dd HH:mm" in local time, for the messages.
QString localTime(const QDateTime& t);

// The same into `out`, or with ":ss" when `withSeconds`, through the C library's zone tables,
// which Qt's conversion also uses; returns how many characters.
qsizetype localClock(const QDateTime& t, char (&out)[19], bool withSeconds);

// The decimal digits of `v` into `out`; returns how many.
int decimal(int v, char (&out)[12]);

} // namespace tools
