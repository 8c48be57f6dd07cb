// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-results: the attempts the quiz has kept, for the teacher. Reads the school's server when
// the installation sends results there, otherwise the local database. Exit codes: 0 done,
// 1 failed, 2 wrong usage.

#include "core/runtime/Language.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"
#include "tools/ExportCommand.h"
#include "tools/GrantCommand.h"
#include "tools/ListCommand.h"
#include "tools/OutboxCommands.h"
#include "tools/ReportCommand.h"
#include "tools/ResultsSource.h"
#include "tools/ServerSetup.h"
#include "tools/StatusCommand.h"

#include <QCoreApplication>

namespace {

const char* const kMainHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results КОМАНДА [ПАРАМЕТРЫ]\n"
    "Результаты опросов: каждая попытка ученика сохраняется.\n"
    "\n"
    "  list [ОТБОР]                    таблица попыток: когда, кто, компьютер, задано, верно, оценка\n"
    "  export --csv [-o ФАЙЛ] [ОТБОР]  попытки в CSV (UTF-8, строка заголовков)\n"
    "  export --xlsx -o ФАЙЛ [ОТБОР]   попытки в таблицу .xlsx: числа числами, время датами\n"
    "  status                          куда идут результаты, сколько ждёт отправки, последний сбой\n"
    "  send                            отправить ждущие попытки на сервер сейчас\n"
    "  quarantine [--retry]            попытки, которые сервер не принял, и почему; --retry — снова\n"
    "                                  поставить их в очередь на отправку\n"
    "  report -o ФАЙЛ.html [ОТБОР]     отчёт одной страницей: по тесту раздел с оценками, вопросами,\n"
    "                                  ответами учеников и надёжностью теста\n"
    "  grant УЧЁТНАЯ-ЗАПИСЬ            ещё одна попытка сверх предела [exam] attempts\n"
    "  setup-server                    база результатов на сервере школы: схема, роли, настройки\n"
    "\n"
    "quiz-results КОМАНДА --help рассказывает о каждой.\n");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const runtime::Translations language;
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-results");
    return tools::runSubcommand("quiz-results", QCoreApplication::arguments().mid(1),
                                {{"list", tools::reading<tools::listAttempts>},
                                 {"export", tools::reading<tools::exportAttempts>},
                                 {"status", tools::showStatus},
                                 {"send", tools::sendNow},
                                 {"quarantine", tools::showQuarantine},
                                 {"report", tools::reading<tools::writeReport>},
                                 {"grant", tools::grantAttempt},
                                 {"setup-server", tools::setupServer}},
                                kMainHelp);
}
