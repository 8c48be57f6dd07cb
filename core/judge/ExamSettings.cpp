// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/ExamSettings.h"

#include "core/runtime/LayeredSettings.h"

#include <QCoreApplication>

namespace judge {

// Reads the exam keys through the layered settings and returns them with warnings for the log. A
// blank or absent key quietly keeps its default; a value that is no number or out of range keeps
// it too but adds a warning, so a typing slip does not stop the caller.
ExamSettings readExamSettings(const QString& iniFile)
{
    ExamSettings out;
    out.judge = runtime::layeredValue(iniFile, QStringLiteral("exam/judge")).toString().trimmed();
    const QString attempts =
        runtime::layeredValue(iniFile, QStringLiteral("exam/attempts")).toString().trimmed();
    if (!attempts.isEmpty()) {
        bool ok = false;
        const int n = attempts.toInt(&ok);
        if (ok && n >= 0 && n <= 1000)
            out.attempts = n;
        else
            out.warnings << QCoreApplication::translate(
                                "ExamOptions",
                                "exam/attempts=%1 — не число от 0 до 1000; попытки не ограничены")
                                .arg(attempts);
    }
    const QString resume = runtime::layeredValue(iniFile, QStringLiteral("exam/resume")).toString().trimmed();
    if (!resume.isEmpty()) {
        bool ok = false;
        const int n = resume.toInt(&ok);
        // Zero is refused here, unlike for attempts, where it means no limit. 1440 is accepted;
        // 1441 or "30m" leaves the 30 minutes.
        if (ok && n >= 1 && n <= 24 * 60)
            out.resumeMinutes = n;
        else
            out.warnings
                << QCoreApplication::translate(
                       "ExamOptions",
                       "exam/resume=%1 — не число минут от 1 до 1440; попытка без окна ждёт 30 минут")
                       .arg(resume);
    }
    return out;
}

} // namespace judge
