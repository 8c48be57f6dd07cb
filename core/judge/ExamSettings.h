// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protected exam's keys in the installation's settings, group "exam":
//   judge     the judge's socket; when set, the quiz window never opens the questions file and
//             asks the judge instead (the package writes /run/velt-quiz/judge.sock)
//   attempts  how many attempts each login has on one test (same fingerprint); none or 0: no limit
//   resume    minutes an attempt without a time limit waits for its window to come back before
//             it is recorded unfinished (30)

#include <QString>
#include <QStringList>

namespace judge {

struct ExamSettings
{
    QString judge;
    int attempts = 0;
    int resumeMinutes = 30;
    QStringList warnings; // what was wrong, for the log
};

ExamSettings readExamSettings(const QString& iniFile);

} // namespace judge
