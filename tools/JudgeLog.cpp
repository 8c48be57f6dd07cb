// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/JudgeLog.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdio>

namespace tools {
namespace {

// Puts the judge's name before each line of a logged message and passes the result to the handler
// that was there before, kept in `previous`. Call nameJudgeLog once: a second call would store
// `named` as its own predecessor, and a message would recurse without end.
QtMessageHandler previous = nullptr;

// One logged message as the judge writes it, each of its lines named.
QString judgeLogLines(const QString& message)
{
    static const QString own = QStringLiteral("quiz-judge: "), shared = QStringLiteral("quiz: ");
    QStringList lines = message.split(u'\n');
    // A final newline would otherwise add a line with nothing but the name: "quiz: a\nb\n" becomes
    // "quiz-judge: a\nquiz-judge: b".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.startsWith(own))
            continue;
        if (line.startsWith(shared))
            line.remove(0, shared.size());
        line.prepend(own);
    }
    return lines.join(u'\n');
}

void named(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString lines = judgeLogLines(message);
    if (previous)
        previous(type, context, lines);
    else
        std::fprintf(stderr, "%s\n", qPrintable(lines));
}

} // namespace

void nameJudgeLog()
{
    previous = qInstallMessageHandler(&named);
}

} // namespace tools
