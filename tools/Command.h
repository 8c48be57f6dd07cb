// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the teacher's commands share: their exit codes, their output, and the step from a command
// line to the subcommand it names and to that subcommand's options.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace tools {

// 0 done; 1 the work failed (bad input, a file or server refused) and nothing was written; 2 the
// command line was wrong.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

void print(FILE* to, const QString& text);

struct Subcommand
{
    const char* name;
    int (*run)(const QStringList& args);
};

// Runs the subcommand named by the first argument with the others. "--help" or "-h" prints
// `help`, translated in the context named `program` (mark it QT_TRANSLATE_NOOP(program, ...));
// anything else unknown prints it as usage. A failure of the program is printed as
// "program: message" and ends with kFailed.
int runSubcommand(const char* program, const QStringList& args, std::initializer_list<Subcommand> subcommands,
                  const char* help);

// A flag, or with `valueName` an option that takes a value; `names` without their dashes.
QCommandLineOption option(const QStringList& names, const char* valueName = nullptr);

// One subcommand's arguments: its options, "-h"/"--help", and from `minCount` to `maxCount`
// other arguments ("-" among them only with `dashIsInput`, where it names standard input).
struct Arguments
{
    QStringList positional;
    // The command ends before its work with this code: it printed `help` when asked for it
    // (kOk), or as usage when the command line was wrong (kUsage).
    std::optional<int> exitNow;
};
Arguments parseArguments(QCommandLineParser& parser, const QStringList& args, const QString& help,
                         int minCount, int maxCount, bool dashIsInput = false);

} // namespace tools
