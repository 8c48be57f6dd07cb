// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Command.h"

#include "core/runtime/Failures.h"

namespace tools {

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

int runSubcommand(const char* program, const QStringList& args, std::initializer_list<Subcommand> subcommands,
                  const char* help)
{
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    try {
        for (const Subcommand& s : subcommands) {
            if (command == QLatin1StringView(s.name))
                return s.run(rest);
        }
        if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
            std::fputs(help, stdout);
            return kOk;
        }
        std::fputs(help, stderr);
        return kUsage;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("%1: %2\n").arg(QLatin1StringView(program), e.message()));
        return kFailed;
    }
}

} // namespace tools
