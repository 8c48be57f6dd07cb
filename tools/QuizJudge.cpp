// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-judge: the checking service of a protected exam. It alone reads the questions file and
// writes the results; the pupils' quiz windows are its clients over a Unix socket. Started by
// systemd on demand (velt-quiz-judge.socket), or on a socket path of its own with --listen.

#include "core/judge/ExamSettings.h"
#include "core/judge/Server.h"
#include "core/judge/StoreKeeper.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Settings.h"
#include "core/results/StoreChoice.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Language.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"
#include "tools/JudgeLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSysInfo>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

namespace {

using tools::print;

const char* const kHelp = QT_TRANSLATE_NOOP(
    "quiz-judge",
    "Использование: quiz-judge [--listen ПУТЬ] [--store ФАЙЛ] [--idle-timeout СЕКУНДЫ] [--connections N]\n"
    "Служба проверки ответов: одна читает файл вопросов и записывает результаты; окна опроса\n"
    "учеников спрашивают её через сокет. Обычно её запускает systemd (velt-quiz-judge.socket).\n"
    "\n"
    "  --listen ПУТЬ           слушать сокет по этому пути (к нему может подключиться каждый)\n"
    "  --store ФАЙЛ            база SQLite с попытками (по умолчанию $STATE_DIRECTORY/results.sqlite\n"
    "                          или /var/lib/velt-quiz/judge/results.sqlite)\n"
    "  --idle-timeout СЕКУНДЫ  закрывать молчащие соединения вне опроса (по умолчанию 60)\n"
    "  --connections N         не больше N соединений всего (по умолчанию 2000)\n");

// The tests' clock for the time limits: the milliseconds a file holds, which the test moves;
// the wall clock is a fixed day's start plus the same, so that deadlines kept across a restart
// of the judge follow the test's clock too.
class FileClock final : public exam::Clock
{
public:
    explicit FileClock(QString file) : m_file(std::move(file)) {}
    qint64 nowMs() const override
    {
        QFile f(m_file);
        if (f.open(QIODevice::ReadOnly))
            m_last = std::max(m_last, f.readAll().trimmed().toLongLong());
        return m_last;
    }
    qint64 wallMs() const override { return 1'800'000'000'000 + nowMs(); }

private:
    QString m_file;
    mutable qint64 m_last = 0;
};

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 'q';
    (void)!::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // A store at its size limit fails the write (and the pupil is told), rather than the judge.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    tools::nameJudgeLog();
    const runtime::Translations language;
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-judge");
    QString listenPath, storeFile = results::installedJudgeStoreFile();
    int idleSeconds = 60;
    int connections = 2000;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1StringView("--help") || a == QLatin1StringView("-h")) {
            print(stdout, QCoreApplication::translate("quiz-judge", kHelp));
            return tools::kOk;
        } else if (a == QLatin1StringView("--listen") && hasValue) {
            listenPath = args[++i];
        } else if (a == QLatin1StringView("--store") && hasValue) {
            storeFile = args[++i];
        } else if (a == QLatin1StringView("--idle-timeout") && hasValue) {
            bool ok = false;
            idleSeconds = args[++i].toInt(&ok);
            if (!ok || idleSeconds < 1 || idleSeconds > 86400) {
                print(stderr, QCoreApplication::translate(
                                  "quiz-judge", "quiz-judge: --idle-timeout — число секунд от 1 до 86400\n"));
                return tools::kUsage;
            }
        } else if (a == QLatin1StringView("--connections") && hasValue) {
            bool ok = false;
            connections = args[++i].toInt(&ok);
            if (!ok || connections < 1 || connections > 100000) {
                print(stderr, QCoreApplication::translate(
                                  "quiz-judge", "quiz-judge: --connections — число от 1 до 100000\n"));
                return tools::kUsage;
            }
        } else {
            print(stderr, QCoreApplication::translate("quiz-judge", kHelp));
            return tools::kUsage;
        }
    }

    try {
        const QString settingsFile = runtime::installationSettingsPath();
        const judge::ExamSettings exam = judge::readExamSettings(settingsFile);
        for (const QString& w : exam.warnings)
            print(stderr, QCoreApplication::translate("quiz-judge", "quiz-judge: настройки: %1\n").arg(w));
        judge::ExamOptions options;
        options.questionsFile = questions::questionsFileName(settingsFile);
        options.settingsFile = settingsFile;
        options.attemptsLimit = exam.attempts;
        options.resumeMs = qint64(exam.resumeMinutes) * 60'000;
        // Only the tests' builds read the cgroup from a folder of their own.
        options.cgroupRoot = runtime::isTestBuild() ? qEnvironmentVariable("QUIZ_TEST_CGROUP_ROOT")
                                                    : QStringLiteral("/sys/fs/cgroup");
        options.host = QSysInfo::machineHostName();
        options.recordedBy = QStringLiteral("quiz-judge@") + options.host;
        const results::Settings resultsSettings = results::readSettings(settingsFile);
        for (const QString& w : resultsSettings.warnings)
            print(stderr, QCoreApplication::translate("quiz-judge", "quiz-judge: настройки: %1\n").arg(w));
        judge::StoreKeeper keeper(storeFile, resultsSettings.store == results::StoreKind::Postgresql
                                                 ? resultsSettings.connection
                                                 : QString());
        // The teachers read the store through its folder's ACL, which the file's group bits
        // bound: a fresh store (made 0600) becomes group-readable.
        struct stat st
        {
        };
        const QByteArray storePath = QFile::encodeName(storeFile);
        if (::stat(storePath.constData(), &st) == 0 && !(st.st_mode & S_IRGRP))
            ::chmod(storePath.constData(), (st.st_mode & 07777) | S_IRGRP);
        judge::ServerLimits limits;
        limits.idleMs = idleSeconds * 1000;
        limits.total = connections;
        // Only the tests' builds take a clock from outside.
        const QString clockFile =
            runtime::isTestBuild() ? qEnvironmentVariable("QUIZ_TEST_CLOCK_FILE") : QString();
        const FileClock fileClock(clockFile);
        judge::Server server(options, keeper, limits,
                             clockFile.isEmpty() ? exam::Clock::system()
                                                 : static_cast<const exam::Clock&>(fileClock));

        const int passed = sd_listen_fds(1);
        if (passed > 1)
            throw Exception(QCoreApplication::translate(
                                "quiz-judge", "systemd передал сокетов: %1, а служба обслуживает один")
                                .arg(passed));
        if (passed == 1)
            server.adopt(SD_LISTEN_FDS_START);
        else if (!listenPath.isEmpty())
            server.listen(listenPath);
        else
            throw Exception(QCoreApplication::translate(
                "quiz-judge", "нет сокета: запустите службу через systemd или с --listen ПУТЬ"));

        // A stop (SIGTERM, SIGINT) records every running attempt unfinished before going.
        if (::pipe2(signalPipe, O_CLOEXEC) != 0)
            throw Exception(QCoreApplication::translate("quiz-judge", "не настроить сигнал остановки"));
        QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGPIPE, SIG_IGN);
        sd_notify(0, "READY=1");
        return app.exec();
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("quiz-judge: %1\n").arg(QString::fromUtf8(e.what())));
        return tools::kFailed;
    }
}
