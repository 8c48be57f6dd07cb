// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/GrantCommand.h"

#include "core/judge/ExamSettings.h"
#include "core/judge/JudgeClient.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Attempt.h"
#include "core/results/LocalStore.h"
#include "core/results/Settings.h"
#include "core/runtime/Installation.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <unistd.h>

namespace tools {
namespace {

// Gives one pupil one more attempt at a test, which is known by the SHA-256 of its questions file.
// grantAttempt reads the arguments and then takes one of two paths. When the settings name a
// judge, the store isn't PostgreSQL and no database was given, grantThroughJudge sends the request
// over the judge's socket and turns the reply into a message and an exit code. Otherwise the
// command hashes the questions file and writes the grant straight into the database file.
const char* const kGrantHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results grant УЧЁТНАЯ-ЗАПИСЬ [--questions ФАЙЛ] [--database ФАЙЛ] [--settings "
    "ФАЙЛ]\n"
    "Даёт ученику ещё одну попытку на тесте сверх предела [exam] attempts службы проверки.\n"
    "Тест узнаётся по содержимому файла вопросов (по умолчанию — файл из настроек установки).\n"
    "Когда в настройках названа служба проверки ([exam] judge) и нет сервера, попытку даёт служба\n"
    "по просьбе учителя (группа velt-teachers) или root; с --database команда пишет в базу сама.\n"
    "  --questions ФАЙЛ    файл вопросов теста\n"
    "  --database ФАЙЛ     база службы проверки (по умолчанию /var/lib/velt-quiz/judge/results.sqlite)\n"
    "  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");

// The grant asked of the judge on its socket, which knows the teacher by the kernel's word.
int grantThroughJudge(const QString& socketPath, const QString& login, const QString& testSha256)
{
    // A negative descriptor means there is no connection, and nothing has to be closed on that
    // path.
    const int fd = judge::connectToJudge(socketPath);
    if (fd < 0) {
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: служба проверки на %1 недоступна\n")
                  .arg(socketPath));
        return kFailed;
    }
    // The request carries no name for the teacher: who asks is for the judge to learn from the
    // socket. An empty `test` is sent when no questions file was named.
    judge::Message request;
    request.type = judge::Type::Grant;
    request.login = login;
    request.test = testSha256;
    judge::Message reply;
    // The exchange gets a deadline of 30 seconds, so a judge that hangs doesn't hold the command
    // for good. `reply` means something only when this is true, which is why each test below
    // begins with `answered`.
    const bool answered = judge::exchangeWithJudge(fd, request, reply, QDeadlineTimer(30000));
    ::close(fd);
    if (answered && reply.type == judge::Type::Status && reply.code == 0) {
        print(stdout, QCoreApplication::translate(
                          "quiz-results", "%1: дана ещё одна попытка; ученик может начать её сейчас\n")
                          .arg(login));
        return kOk;
    }
    // Code 1 is a success too: the grant was made, but the pupil's attempts still reach the limit,
    // so the teacher is told to give another.
    if (answered && reply.type == judge::Type::Status && reply.code == 1) {
        print(stdout, QCoreApplication::translate("quiz-results",
                                                  "%1: попытка дана, но ученик всё ещё у предела попыток "
                                                  "на этом тесте: дайте ещё одну\n")
                          .arg(login));
        return kOk;
    }
    if (answered && reply.type == judge::Type::Refused) {
        // The judge's own words, in Russian as it says them to everyone.
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: служба проверки отказала: %1\n")
                  .arg(reply.notice));
        return kFailed;
    }
    // Left for no answer in time, a broken exchange, or a reply of another type or code.
    print(stderr, QCoreApplication::translate("quiz-results",
                                              "quiz-results: служба проверки на %1 не ответила на просьбу\n")
                      .arg(socketPath));
    return kFailed;
}

} // namespace

int grantAttempt(const QStringList& list)
{
    // The installation's settings file is the default; --settings replaces it for the judge's
    // socket, the kind of store and the default questions file alike.
    QString login, questionsFile, settingsFile = runtime::installationSettingsPath();
    QString database = QStringLiteral("/var/lib/velt-quiz/judge/results.sqlite");
    bool bad = false, databaseGiven = false;
    // Parsed by hand, left to right. An option that needs a value but stands last fails its
    // `hasValue` test, falls past the login branch because of its dash, and sets `bad`. So does a
    // second account name, since `login` is already filled.
    for (int i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        const bool hasValue = i + 1 < list.size();
        // Help wins over mistakes found before it, since `bad` is looked at only after the loop.
        // Right after an option that takes a value, "--help" is taken as that value.
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h")) {
            print(stdout, QCoreApplication::translate("quiz-results", kGrantHelp));
            return kOk;
        } else if (s == QStringLiteral("--questions") && hasValue) {
            questionsFile = list[++i];
        } else if (s == QStringLiteral("--database") && hasValue) {
            // Naming the database, even the default one, turns off the path through the judge's
            // socket.
            database = list[++i];
            databaseGiven = true;
        } else if (s == QStringLiteral("--settings") && hasValue) {
            settingsFile = list[++i];
        } else if (login.isEmpty() && !s.startsWith(u'-') && !s.trimmed().isEmpty()) {
            login = s;
        } else {
            bad = true;
        }
    }
    // An account's name, as the judge takes it.
    if (login.contains(u' ') || login.toUtf8().size() > judge::kMaxLoginBytes)
        bad = true;
    // The limit above is in UTF-8 bytes, not characters: a Cyrillic letter counts as two.
    if (bad || login.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results", kGrantHelp));
        return kUsage;
    }
    // Without a server, a judge named in the settings keeps the grants: it is asked on its
    // socket (the store is its to write). Root may still write a store it names itself.
    const QString judgeSocket = judge::readExamSettings(settingsFile).judge;
    // All three conditions are needed; if one fails, the command goes on to open the database file
    // itself.
    if (!databaseGiven && !judgeSocket.isEmpty() &&
        results::readSettings(settingsFile).store != results::StoreKind::Postgresql) {
        QString sha;
        // Without --questions the hash stays empty, and the settings' questions file isn't read on
        // this side.
        if (!questionsFile.isEmpty()) {
            sha = results::fileSha256(questionsFile);
            if (sha.isEmpty()) {
                print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1\n")
                                  .arg(questionsFile));
                return kFailed;
            }
        }
        return grantThroughJudge(judgeSocket, login, sha);
    }
    // The direct path needs a real hash, so the file named by the settings stands in for a missing
    // --questions.
    if (questionsFile.isEmpty())
        questionsFile = questions::questionsFileName(settingsFile);
    QFile test(questionsFile);
    if (!test.open(QIODevice::ReadOnly)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1: %2\n")
                          .arg(questionsFile, test.errorString()));
        return kFailed;
    }
    // Hashes the file's bytes as they are, reading from the open device; a changed byte makes it
    // another test, to which earlier grants don't apply.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&test)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1\n")
                          .arg(questionsFile));
        return kFailed;
    }
    const QString sha = QString::fromLatin1(hash.result().toHex());
    // A mistyped path ends here, before LocalStore is given a database that doesn't exist.
    if (!QFile::exists(database)) {
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: базы службы проверки %1 нет\n")
                  .arg(database));
        return kFailed;
    }
    results::LocalStore store(database);
    // The grant comes first, so the counts printed below already include it.
    store.grant(login, sha);
    print(stdout,
          QCoreApplication::translate("quiz-results", "%1: попыток на этом тесте %2, дано сверх предела %3\n")
              .arg(login)
              .arg(store.attemptsOn(login, sha))
              .arg(store.grantsOn(login, sha)));
    return kOk;
}

} // namespace tools
