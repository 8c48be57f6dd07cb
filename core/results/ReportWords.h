// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers and words as the teacher's report writes them: Russian numbers and noun forms, dates,
// counts of attempts, a test's name and the verdicts' words, and text made safe for the page.

#include "core/results/Statistics.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace results {

// Numbers and words as the report's page writes them: Russian in every locale, as the report is.
QString russianNumber(double value, int decimals);
// The same in a locale given: the teacher's windows write numbers in the language of their words.
QString numberIn(const QLocale& locale, double value, int decimals);
// The form of a Russian noun after `n`: «1 попытка», «3 попытки», «5 попыток».
QString plural(int n, const QString& one, const QString& few, const QString& many);

// The pieces of the report's page (core/results/Report.h), for its parts only.
namespace reportparts {

inline constexpr QChar kNbsp{u'\u00a0'};

QString esc(const QString& s);
QString num(double v, int decimals = 2);
// A share of 1 as a whole percentage.
QString percent(double share);
// A figure, or a dash when there is none.
QString maybe(const std::optional<double>& v, int decimals = 2);
QString localTime(const QDateTime& t);
// The day, or the first and last days, in local time.
QString days(const QDateTime& from, const QDateTime& to);
QString firstWords(const QString& text, int room);
QString testName(const Summary& s);
QString verdictWord(Verdict v);
// The verdict's style on the page.
QString verdictClass(Verdict v);
// «13 попыток»
QString attemptsCount(int n);
QString overAttempts(int n);
QString finishedCount(int n, bool finished);

} // namespace reportparts
} // namespace results
