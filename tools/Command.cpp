// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Command.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>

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
    // The help is marked for translation in the program's own context, its name.
    const QString helpText = QCoreApplication::translate(program, help);
    if (parser.isSet(helpOption())) {
        print(stdout, helpText);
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
        print(stderr, helpText);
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
        // The fault named, with the usage line, rather than the whole help again.
        QString why;
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().front();
            // As it was typed: "--x" and "-x" are both the option "x" to the parser.
            QString typed = QStringLiteral("-") + name;
            for (const QString& arg : args)
                if (arg == QStringLiteral("--") + name || arg.startsWith(QStringLiteral("--") + name + u'='))
                    typed = QStringLiteral("--") + name;
            why = QCoreApplication::translate("Command", "неизвестный параметр %1").arg(typed);
        } else if (!parsed) {
            // Qt says which option lacks its value only in its own words: find it in them.
            const QString text = parser.errorText();
            const qsizetype open = text.indexOf(u'\''), close = text.lastIndexOf(u'\'');
            why = open >= 0 && close > open
                      ? QCoreApplication::translate("Command", "после %1 нужно значение")
                            .arg(text.mid(open + 1, close - open - 1))
                      : QCoreApplication::translate("Command", "неверные параметры");
        } else if (a.positional.size() > maxCount) {
            why =
                QCoreApplication::translate("Command", "лишний параметр «%1»").arg(a.positional.at(maxCount));
        } else if (a.positional.size() < minCount) {
            why = QCoreApplication::translate("Command", "не хватает параметров");
        } else {
            why = QCoreApplication::translate("Command", "«-» здесь не читается: назовите файл");
        }
        const QString usage = help.section(u'\n', 0, 0);
        print(stderr, QCoreApplication::translate("Command", "%1\n%2\nПодробнее: --help\n").arg(why, usage));
        a.exitNow = kUsage;
    }
    return a;
}

} // namespace tools
