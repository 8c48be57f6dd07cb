// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Times and numbers as quiz-results writes them in its list, its CSV and its messages, and what
// a pupil typed as its terminal may show it. The list and the CSV write times and numbers
// straight into a buffer of their own: Qt's conversion and formatter would cost more than
// reading the row.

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

// What a pupil typed, as the teacher's terminal may show it: a control character (an escape
// sequence could rewrite the screen or the window's title) or a direction override (which could
// turn a row's text around) is written as its code, \x{1B}.
QString terminalText(const QString& text);

} // namespace tools
