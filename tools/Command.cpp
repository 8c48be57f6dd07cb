// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Command.h"

#include "core/runtime/Failures.h"

namespace tools {
namespace {

const QCommandLineOption& helpOption()
{
    static const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    return help;
}

} // namespace

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

QCommandLineOption option(const QStringList& names, const char* valueName)
{
    // The commands print help texts of their own, so the option's description is never shown.
    return valueName ? QCommandLineOption(names, QString(), QString::fromUtf8(valueName))
                     : QCommandLineOption(names);
}

int runSubcommand(const char* program, const QStringList& args, std::initializer_list<Subcommand> subcommands,
                  const char* help)
{
    QCommandLineParser parser;
    parser.addOption(helpOption());
    // Whatever follows the subcommand's name is its own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const bool parsed = parser.parse(QStringList{QString::fromLatin1(program)} + args);
    if (parser.isSet(helpOption())) {
        std::fputs(help, stdout);
        return kOk;
    }
    const QStringList positional = parser.positionalArguments();
    try {
        if (parsed && !positional.isEmpty()) {
            for (const Subcommand& s : subcommands) {
                if (positional.front() == QLatin1StringView(s.name))
                    return s.run(positional.mid(1));
            }
        }
        std::fputs(help, stderr);
        return kUsage;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("%1: %2\n").arg(QLatin1StringView(program), e.message()));
        return kFailed;
    }
}

Arguments parseArguments(QCommandLineParser& parser, const QStringList& args, const QString& help,
                         int minCount, int maxCount, bool dashIsInput)
{
    Arguments a;
    parser.addOption(helpOption());
    // The name of the program comes first, as in argv.
    const bool parsed = parser.parse(QStringList{QString()} + args);
    a.positional = parser.positionalArguments();
    if (parser.isSet(helpOption())) {
        print(stdout, help);
        a.exitNow = kOk;
    } else if (!parsed || a.positional.size() < minCount || a.positional.size() > maxCount ||
               (!dashIsInput && a.positional.contains(QStringLiteral("-")))) {
        print(stderr, help);
        a.exitNow = kUsage;
    }
    return a;
}

} // namespace tools
