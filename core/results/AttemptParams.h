// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An attempt as the server's insert statements take it: the statements, prepared once per
// connection, and each attempt's values for them, in libpq's text form.

#include "core/results/Attempt.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace results {

// The attempt's row, 17 values; an attempt sent twice is kept once.
extern const char* const kAttemptStatement;
constexpr int kAttemptParams = 17;
// All of its answers in one statement, as arrays, 8 values.
extern const char* const kAnswersStatement;
constexpr int kAnswersParams = 8;

// A value in text form; none is NULL.
using ServerParam = std::optional<QByteArray>;

// Why the server could not keep the attempt as it is, before it is asked; empty when it can.
QString unsendable(const Attempt& attempt);
std::vector<ServerParam> attemptParams(const Attempt& attempt);
std::vector<ServerParam> answerParams(const Attempt& attempt);

} // namespace results
