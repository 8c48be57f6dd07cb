// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/StatusCommand.h"

#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/ServerReader.h"
#include "core/results/SqlRows.h"
#include "core/runtime/Failures.h"
#include "tools/Cells.h"
#include "tools/Command.h"
#include "tools/JudgeProbe.h"
#include "tools/ResultsOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

namespace tools {
namespace {

// The macro only marks the text for the translation tools; the constant itself stays in the source
// language.
const char* const kStatusHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results status [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Сообщает, куда записываются результаты, сколько попыток ждёт отправки на "
                    "сервер,\nсколько их на карантине (сервер их не принял), сколько было сбоев "
                    "записи\nи последний из них, и повреждённые базы, отложенные в сторону.\n");

} // namespace

// Reports in two parts: where results go according to the settings, with a trial of the server,
// and then what the local database holds. A server that refuses or does not answer is a finding to
// print, so the command goes on to the local part and still ends with kOk.
int showStatus(const QStringList& list)
{
    const ResultsArgs a = parseResultsArgs(list, localHelpWith(kStatusHelp), kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    print(stdout, QCoreApplication::translate("quiz-results", "Файл настроек: %1\n").arg(settingsPath(a)));
    // There is no default, so a compiler that checks switches over enumerations can warn when a
    // new kind of store is added and not reported here. No case returns either: the local counts
    // follow even with the store off, when attempts from earlier may remain.
    switch (s.store) {
    case results::StoreKind::Off:
        print(stdout, QCoreApplication::translate("quiz-results",
                                                  "Результаты не записываются (results/store=off).\n"));
        break;
    case results::StoreKind::Sqlite:
        print(stdout,
              QCoreApplication::translate("quiz-results", "Результаты записываются в базу SQLite %1\n")
                  .arg(s.localFile));
        break;
    case results::StoreKind::Postgresql:
        // Both values go in through a single arg call, so a percent sign in the connection string
        // cannot be mistaken for the place of the file name.
        print(stdout,
              QCoreApplication::translate("quiz-results", "Результаты отправляются на сервер PostgreSQL: %1\n"
                                                          "Пока сервер недоступен, они ждут в %2\n")
                  .arg(s.connection.isEmpty()
                           ? QCoreApplication::translate("quiz-results", "(строка подключения не задана)")
                           : s.connection,
                       s.localFile));
        // Said from a real connection, not from the settings alone.
        if (!s.connection.isEmpty()) {
            // Constructing the reader is the whole test: it throws when the connection fails, and
            // nothing is read through it. Handlers are tried in order, so the one for refusals
            // stands before the general one.
            try {
                results::ServerReader probe(s.connection);
                print(stdout,
                      QCoreApplication::translate("quiz-results", "Сервер отвечает: подключение есть.\n"));
            } catch (const results::ServerRefused& e) {
                // A server that answered and refused is not a server that is down.
                switch (e.fault()) {
                // The faults are grouped as in refusedReading, but here they are printed and the
                // report continues, where that function throws.
                case results::ServerFault::Authentication:
                case results::ServerFault::Privilege:
                    print(stdout, QCoreApplication::translate(
                                      "quiz-results", "Сервер отвечает, но не принимает эту роль: %1\n")
                                      .arg(e.message()));
                    break;
                case results::ServerFault::NoDatabase:
                case results::ServerFault::NoSchema:
                    print(stdout,
                          QCoreApplication::translate(
                              "quiz-results", "Сервер отвечает, но базы результатов на нём нет (её создаёт "
                                              "quiz-results setup-server): %1\n")
                              .arg(e.message()));
                    break;
                // Faults of other kinds get the same words as a general Exception below.
                default:
                    print(stdout, QCoreApplication::translate("quiz-results", "Сервер не отвечает: %1\n")
                                      .arg(e.message()));
                    break;
                }
            } catch (const Exception& e) {
                print(
                    stdout,
                    QCoreApplication::translate("quiz-results", "Сервер не отвечает: %1\n").arg(e.message()));
            }
            // The judge connects with credentials of its own, which only root may try for it.
            if (::geteuid() == 0)
                probeJudgeConnection(s.connection);
        }
        break;
    }
    print(stdout, QCoreApplication::translate("quiz-results", "Спрашивать имя и класс: %1\n")
                      .arg(s.askName ? QCoreApplication::translate("quiz-results", "да")
                                     : QCoreApplication::translate("quiz-results", "нет")));
    // Checked before LocalStore is opened, and the command ends here when there is no file.
    // Damaged copies are still listed, because a database that was set aside may have left nothing
    // under its usual name.
    if (!QFile::exists(s.localFile)) {
        print(stdout, QCoreApplication::translate("quiz-results",
                                                  "Локальной базы ещё нет: попыток и сбоев не было.\n"));
        for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
            print(stdout,
                  QCoreApplication::translate("quiz-results", "Повреждённая база отложена: %1\n").arg(copy));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    print(stdout,
          QCoreApplication::translate("quiz-results", "Сохранено попыток: %1\n").arg(store.keptCount()));
    // Attempts waiting to be sent and those in quarantine are counted separately, each through a
    // short-lived Outbox over the store opened above.
    print(stdout, QCoreApplication::translate("quiz-results", "Ждут отправки: %1\n")
                      .arg(results::Outbox(store).pendingCount()));
    print(stdout, QCoreApplication::translate("quiz-results", "На карантине (сервер не принял): %1\n")
                      .arg(results::Outbox(store).quarantineCount()));
    const results::FailureSummary f = store.failures();
    // With no failures there is no last one, so its time and message are used only in the other
    // branch. There the count is filled in first, and the time and message then go in together, so
    // a percent sign in the message stays as it is.
    if (f.count == 0)
        print(stdout, QCoreApplication::translate("quiz-results", "Сбоев записи: 0\n"));
    else
        print(stdout, QCoreApplication::translate("quiz-results", "Сбоев записи: %1, последний %2: %3\n")
                          .arg(f.count)
                          .arg(localTime(f.last), f.lastMessage));
    // Listed beside a working database too, since a copy set aside may hold attempts that the
    // counts above do not include.
    for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
        print(stdout,
              QCoreApplication::translate("quiz-results", "Повреждённая база отложена: %1\n").arg(copy));
    return kOk;
}

} // namespace tools
