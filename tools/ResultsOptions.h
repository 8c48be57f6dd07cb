// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the subcommands of quiz-results share on their command lines: where the attempts are
// read from, which of them, and where the output goes, parsed into one set of arguments, and
// the parts of the help that say so.

#include "core/results/Attempt.h"
#include "core/results/Report.h"
#include "core/results/Settings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tools {

struct ResultsArgs
{
    QString output;
    QString database;
    QString server;
    QString settingsFile;
    QString separator = QStringLiteral(";");
    bool csv = false;
    bool xlsx = false;
    bool answers = false;
    QString test;
    results::PupilOrder order = results::PupilOrder::Name;
    results::Filter filter;
    QStringList selection; // the filter in words
    std::optional<int> exitNow;
};

// The groups of options a subcommand takes (--settings it always does).
enum ResultsOptions : unsigned
{
    kOutput = 1,  // -o
    kFilter = 2,  // --from, --to, --pupil, --folder
    kSource = 4,  // --database, --server
    kCsv = 8,     // --csv, --xlsx, --answers, --separator
    kReport = 16, // --sort
    kTest = 32,   // --test
};

// The subcommand's arguments; with exitNow set when it is to end at once (its help asked for,
// or its usage printed for a wrong command line).
ResultsArgs parseResultsArgs(const QStringList& list, const QString& help, unsigned allowed);

// The subcommand's help `text` with the parts that tell of the option groups it takes.
QString helpWith(const char* text, unsigned options);
// The same for status, send and quarantine, which read only the local database.
QString localHelpWith(const char* text);

// The installation's results settings, or those of --settings, with --database in place of
// their local file; their warnings printed.
QString settingsPath(const ResultsArgs& a);
results::Settings settingsFor(const ResultsArgs& a);

// --test: the attempts of one test, named by its fingerprint or by its questions file as it is
// now (`testFile`). False, with the message printed, when the file cannot be read.
bool selectTest(ResultsArgs& a, QString* testFile);

} // namespace tools
