// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attempts this installation keeps, read as `quiz-results` reads them: the school's server
// when the settings send results there, else the local SQLite store with the attempts still
// waiting to be sent. Display-free, so the page can run it on a thread of its own.

#include "core/results/Attempt.h"
#include "core/results/Statistics.h"

#include <QString>
#include <functional>
#include <vector>

namespace teacher {

struct LoadedAttempts
{
    std::vector<results::Attempt> attempts; // oldest first
    QString source;                         // where they came from, in words
    QString error;                          // set when nothing could be read
    // The answers' texts of each test whose file is still the one the attempts name.
    results::SummaryOptions texts;
};

// Reads the installation's settings file `settingsFile`; a non-empty `database` is read
// instead of whatever the settings name. `read` is told how many attempts are in so far.
LoadedAttempts loadAttempts(const QString& settingsFile, const QString& database = {},
                            const std::function<void(int)>& read = {});

} // namespace teacher
