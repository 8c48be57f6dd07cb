// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where list, export and report read the attempts: the school's server when the installation
// sends results there (through the teacher's own connection where there is one), otherwise the
// local database; and what the teacher is to do when the server refuses the reading.

#include "core/results/Attempt.h"
#include "core/results/LocalStore.h"
#include "core/results/ServerReader.h"
#include "core/results/SqlRows.h"
#include "tools/ResultsOptions.h"

#include <QStringList>
#include <memory>

namespace tools {

// The attempts a command goes over, read from the store as they are gone over.
struct Loaded
{
    std::unique_ptr<results::LocalStore> local;
    std::unique_ptr<results::ServerReader> server;
    std::unique_ptr<results::AttemptSource> stored;
    std::unique_ptr<results::FilteredSource> attempts;
    QString source;
    // A judge records this installation's attempts (or some of these): what it did not record
    // is marked, since its figures are only what a pupil's program said.
    bool judged = false;
};

// Throws an Exception when there is nothing to read or the server cannot be reached.
Loaded loadAttempts(const ResultsArgs& a);

// Throws the refusal again, with the advice the teacher needs where the server refused the
// role the reading used: the refusal alone ("no password supplied", "permission denied") does
// not say it.
[[noreturn]] void refusedReading(const results::ServerRefused& e);

// A subcommand that reads the attempts, its refusals explained.
template <int (*Command)(const QStringList&)> int reading(const QStringList& list)
{
    try {
        return Command(list);
    } catch (const results::ServerRefused& e) {
        refusedReading(e);
    }
}

} // namespace tools
