// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/SourceChoice.h"

#include "core/exam/PlannedSource.h"
#include "core/judge/ExamSettings.h"
#include "core/judge/JudgeSource.h"
#include "core/questions/QuestionsFolder.h"
#include "core/runtime/Installation.h"

#include <QFileInfo>

namespace judge {

std::unique_ptr<exam::QuestionSource> chooseSource(QuestionSlot& slot, exam::QuestionSource* current,
                                                   bool attemptRunning, NameAsker askName)
{
    const QString judgePath = readExamSettings(runtime::installationSettingsPath()).judge;
    if (!judgePath.isEmpty()) {
        // The connection is kept across shows; the judge keeps the running attempt per account.
        if (current && !current->recordsHere() && current->fileName() == judgePath)
            return nullptr;
        auto made = std::make_unique<JudgeSource>(judgePath);
        made->setNameAsker([ask = std::move(askName)]() -> std::optional<exam::TypedName> {
            if (!ask)
                return exam::TypedName{}; // the installation asks no name
            return ask();
        });
        return made;
    }
    // The file itself is named afresh at each show; under exam options an attempt keeps the plan
    // it began with when shown again.
    const QString name = questions::questionsFileName();
    if (attemptRunning && current && current->recordsHere() && current->keepsAttempt() &&
        current->fileName() == name)
        return nullptr;
    exam::ExamOptions options = exam::readExamOptions(
        QFileInfo(name).absoluteFilePath(), runtime::installationSettingsPath(), runtime::isTestBuild());
    for (const QString& warning : options.warnings)
        qWarning("%s", qPrintable(warning));
    if (options.anyOn())
        return std::make_unique<exam::PlannedSource>(slot, name, std::move(options));
    return std::make_unique<exam::SlotSource>(slot, name);
}

} // namespace judge
