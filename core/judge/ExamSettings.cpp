// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/ExamSettings.h"

#include "core/runtime/LayeredSettings.h"

#include <QCoreApplication>

namespace judge {

// Reads the protected exam's two keys from the layered settings, turning a bad attempts value into
// a warning instead of a failure.
ExamSettings readExamSettings(const QString& iniFile)
{
    ExamSettings out;
    out.judge = runtime::layeredValue(iniFile, QStringLiteral("exam/judge")).toString().trimmed();
    const QString attempts =
        runtime::layeredValue(iniFile, QStringLiteral("exam/attempts")).toString().trimmed();
    if (!attempts.isEmpty()) {
        bool ok = false;
        const int n = attempts.toInt(&ok);
        // 0 and 1000 are taken; -1, 1001 and "3x" leave attempts at 0, no limit, and add the
        // warning.
        if (ok && n >= 0 && n <= 1000)
            out.attempts = n;
        else
            out.warnings << QCoreApplication::translate(
                                "ExamOptions",
                                "exam/attempts=%1 — не число от 0 до 1000; попытки не ограничены")
                                .arg(attempts);
    }
    return out;
}

} // namespace judge
