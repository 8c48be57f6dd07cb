// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/GrantCommand.h"

#include "core/questions/QuestionsFolder.h"
#include "core/results/LocalStore.h"
#include "core/runtime/Installation.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

namespace tools {
namespace {

const char* const kGrantHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results grant УЧЁТНАЯ-ЗАПИСЬ [--questions ФАЙЛ] [--database ФАЙЛ] [--settings "
    "ФАЙЛ]\n"
    "Даёт ученику ещё одну попытку на тесте сверх предела [exam] attempts службы проверки.\n"
    "Тест узнаётся по содержимому файла вопросов (по умолчанию — файл из настроек установки).\n"
    "  --questions ФАЙЛ    файл вопросов теста\n"
    "  --database ФАЙЛ     база службы проверки (по умолчанию /var/lib/velt-quiz/judge/results.sqlite)\n"
    "  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");

} // namespace

int grantAttempt(const QStringList& list)
{
    QString login, questionsFile, settingsFile = runtime::installationSettingsPath();
    QString database = QStringLiteral("/var/lib/velt-quiz/judge/results.sqlite");
    bool bad = false;
    for (int i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        const bool hasValue = i + 1 < list.size();
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h")) {
            print(stdout, QCoreApplication::translate("quiz-results", kGrantHelp));
            return kOk;
        } else if (s == QStringLiteral("--questions") && hasValue) {
            questionsFile = list[++i];
        } else if (s == QStringLiteral("--database") && hasValue) {
            database = list[++i];
        } else if (s == QStringLiteral("--settings") && hasValue) {
            settingsFile = list[++i];
        } else if (login.isEmpty() && !s.startsWith(u'-') && !s.trimmed().isEmpty()) {
            login = s;
        } else {
            bad = true;
        }
    }
    if (bad || login.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results", kGrantHelp));
        return kUsage;
    }
    if (questionsFile.isEmpty())
        questionsFile = questions::questionsFileName(settingsFile);
    QFile test(questionsFile);
    if (!test.open(QIODevice::ReadOnly)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1: %2\n")
                          .arg(questionsFile, test.errorString()));
        return kFailed;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&test)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1\n")
                          .arg(questionsFile));
        return kFailed;
    }
    const QString sha = QString::fromLatin1(hash.result().toHex());
    if (!QFile::exists(database)) {
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: базы службы проверки %1 нет\n")
                  .arg(database));
        return kFailed;
    }
    results::LocalStore store(database);
    store.grant(login, sha);
    print(stdout,
          QCoreApplication::translate("quiz-results", "%1: попыток на этом тесте %2, дано сверх предела %3\n")
              .arg(login)
              .arg(store.attemptsOn(login, sha))
              .arg(store.grantsOn(login, sha)));
    return kOk;
}

} // namespace tools
