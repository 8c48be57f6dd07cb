// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/OutboxCommands.h"

#include "core/results/AttemptWords.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/runtime/Failures.h"
#include "tools/Cells.h"
#include "tools/Command.h"
#include "tools/ResultsOptions.h"

#include <QCoreApplication>
#include <QFile>

namespace tools {
namespace {

// Sends waiting attempts from the local store to the PostgreSQL server, and shows or requeues the
// ones it refused. Both commands parse their options, read the settings and open the LocalStore
// only if its file exists; Outbox then works on that store. sendNow goes straight to sending,
// while showQuarantine prints the refused attempts first and, with --retry, releases them and
// sends. A send that throws an Exception ends in sendFailed in both.
const char* const kQuarantineHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results quarantine [--retry] [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Показывает попытки, которые сервер отказался принять, с его причиной. Они отложены,\n"
                    "чтобы не задерживать остальные, и хранятся в локальной базе.\n"
                    "  --retry             снова поставить их в очередь и сразу отправить (например, когда\n"
                    "                      администратор исправил сервер)\n");

const char* const kSendHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results send [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Отправляет на сервер попытки, которые ждут отправки. Каждая попадает на "
                    "сервер\nодин раз, сколько бы раз её ни отправляли.\n");

// A send that did not go through: the reason, and what still waits.
int sendFailed(const Exception& e, results::LocalStore& store)
{
    // The count is read from the store after the failure, so it shows what is still waiting now,
    // not what waited before the send.
    print(stderr,
          QCoreApplication::translate("quiz-results", "quiz-results: не отправить: %1. Ждут отправки: %2.\n")
              .arg(e.message())
              .arg(results::Outbox(store).pendingCount()));
    return kFailed;
}

} // namespace

int sendNow(const QStringList& list)
{
    const ResultsArgs a = parseResultsArgs(list, localHelpWith(kSendHelp), kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    // Both a PostgreSQL store and a connection string are needed. This comes before the file
    // check, so a missing server is a failure even when nothing waits.
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results",
                                                  "quiz-results: сервер не задан (results/store=postgresql и "
                                                  "results/connection в настройках); отправлять некуда\n"));
        return kFailed;
    }
    if (!QFile::exists(s.localFile)) {
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: 0. Ждут отправки: 0.\n"));
        return kOk;
    }
    // Opened outside the try because the catch hands the same store to sendFailed; a failure to
    // open it goes up to the caller.
    results::LocalStore store(s.localFile);
    try {
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: %1. Ждут отправки: %2.\n")
                  .arg(sent.sent)
                  .arg(results::Outbox(store).pendingCount()));
        // Refused attempts do not fail the command: with 5 sent and 1 set aside it adds this line
        // and still returns kOk.
        const int aside = results::Outbox(store).quarantineCount();
        if (aside > 0)
            print(stdout,
                  QCoreApplication::translate(
                      "quiz-results", "На карантине (сервер не принял): %1; quiz-results quarantine покажет "
                                      "причины.\n")
                      .arg(aside));
        return kOk;
    } catch (const Exception& e) {
        return sendFailed(e, store);
    }
}

int showQuarantine(const QStringList& rawList)
{
    QStringList list = rawList;
    // Taken out before the common parser sees the list; removeAll drops repeats too, so giving
    // --retry twice is the same as once.
    const bool retry = list.removeAll(QStringLiteral("--retry")) > 0;
    const ResultsArgs a = parseResultsArgs(list, localHelpWith(kQuarantineHelp), kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    if (!QFile::exists(s.localFile)) {
        print(stdout, QCoreApplication::translate("quiz-results", "На карантине: 0\n"));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    const std::vector<results::Quarantined> aside = store.quarantined();
    // One arg() call fills the five places in a single pass, so a «%4» inside a name or a reason
    // stays as text.
    for (const results::Quarantined& q : aside)
        print(stdout, QCoreApplication::translate("quiz-results", "%1  %2  %3  отложена %4: %5\n")
                          .arg(q.attempt.id.toString(QUuid::WithoutBraces), localTime(q.attempt.started),
                               terminalText(results::pupilWord(q.attempt)), localTime(q.at), q.reason));
    print(stdout, QCoreApplication::translate("quiz-results", "На карантине: %1\n").arg(aside.size()));
    if (!retry)
        return kOk;
    // Releasing comes before the server check: with no server set the attempts stay queued for a
    // later send and the result is kOk, unlike in sendNow.
    const int released = store.release();
    print(stdout, QCoreApplication::translate("quiz-results", "Снова в очереди: %1\n").arg(released));
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty())
        return kOk;
    try {
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: %1. На карантине: %2.\n")
                  .arg(sent.sent)
                  .arg(results::Outbox(store).quarantineCount()));
        return kOk;
    } catch (const Exception& e) {
        return sendFailed(e, store);
    }
}

} // namespace tools
