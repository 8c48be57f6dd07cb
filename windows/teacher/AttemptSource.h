// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attempts this installation keeps, read from the store `quiz-results` reads
// (results::chooseStore): the teacher's server connection, else the judge's store on this
// computer, else the local SQLite store with the attempts still waiting to be sent. Each reading is one pass
// over the store that holds one attempt at a time: the page keeps a row per attempt, and the figures come
// from the core's Summariser as the report's do. Display-free, so the page can run it on a thread of its own.

#include "core/results/Attempt.h"
#include "core/results/Statistics.h"
#include "windows/teacher/AttemptModel.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace teacher {

// How far a reading has come, shared with the window, which may ask it to stop.
struct ReadProgress
{
    std::atomic<int> read{0};
    std::atomic<int> total{-1}; // how many the store holds; -1 until counted
    std::atomic<bool> cancel{false};
};

struct LoadedAttempts
{
    std::shared_ptr<AttemptRows> rows = std::make_shared<AttemptRows>(); // oldest first
    std::vector<results::Summary> summaries;                             // of every attempt read, by test
    QString source;                                                      // where they came from, in words
    QString error;                                                       // set when nothing could be read
    bool cancelled = false; // stopped by the teacher: the rows are those read
    int total = -1;         // how many the store held
    bool judged = false;    // the installation's attempts go through a judge
    int judgePending = -1;  // attempts waiting in this computer's judge outbox; -1: no judge store here
    // The answers' texts of each test whose file is still the one the attempts name.
    results::SummaryOptions texts;
};

// Reads the installation's settings file `settingsFile`; a non-empty `database` is read
// instead of whatever the settings name.
LoadedAttempts loadAttempts(const QString& settingsFile, const QString& database, ReadProgress& progress);

struct SummarisedAttempts
{
    std::vector<results::Summary> summaries;
    QString error;
    bool cancelled = false;
};
// The stored attempts `keep` takes, summarised in one pass, their answers read as they come.
SummarisedAttempts summariseStored(const QString& settingsFile, const QString& database,
                                   const std::function<bool(const results::Attempt&)>& keep,
                                   const results::SummaryOptions& texts, ReadProgress& progress);

// One attempt with its answers; none when the store no longer has it. Throws an Exception when
// the store cannot be read.
std::optional<results::Attempt> readAttempt(const QString& settingsFile, const QString& database,
                                            const QUuid& id);

} // namespace teacher
