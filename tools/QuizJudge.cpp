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
#include "core/runtime/LayeredSettings.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"
#include "tools/JudgeLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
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
    // Mutable because nowMs() is const yet has to remember the highest time; starting at 0 also
    // means that negative times are not returned.
    mutable qint64 m_last = 0;
};

// Global because a signal handler receives nothing but the signal number. Index 0 is the reading
// end, 1 the writing end.
int signalPipe[2] = {-1, -1};

// 'q' to stop, 'h' to read the settings again.
void onSignal(int number)
{
    const char c = number == SIGHUP ? 'h' : 'q';
    (void)!::write(signalPipe[1], &c, 1);
}

// The keys of the settings the judge acts on, as the layers give them, to name what a reload
// changed.
QMap<QString, QString> judgeKeys(const QString& settingsFile)
{
    QMap<QString, QString> out;
    for (const QString& layer : runtime::settingsLayers(settingsFile)) {
        if (!QFile::exists(layer))
            continue;
        QSettings ini(layer, QSettings::IniFormat);
        for (const QString& key : ini.allKeys())
            if (key.startsWith(QLatin1StringView("exam/")) || key.startsWith(QLatin1StringView("results/")) ||
                key.startsWith(QLatin1StringView("questions/")))
                out[key] = ini.value(key).toString();
    }
    return out;
}

QStringList readLayers(const QString& settingsFile)
{
    QStringList out;
    for (const QString& layer : runtime::settingsLayers(settingsFile))
        if (QFile::exists(layer))
            out << layer;
    return out;
}

// The server the results go to, or none.
QString serverOf(const results::Settings& s)
{
    return s.store == results::StoreKind::Postgresql ? s.connection : QString();
}

void warnSettings(const QStringList& warnings)
{
    for (const QString& w : warnings)
        print(stderr, QCoreApplication::translate("quiz-judge", "quiz-judge: настройки: %1\n").arg(w));
}

// Pending results are tried again every minute, after three failures in a row less and less
// often, down to every ten minutes. The tests' builds may take a shorter minute.
results::RetryPlan retryPlan()
{
    using namespace std::chrono_literals;
    results::RetryPlan plan{60s, 10min, 3};
    const qint64 testMs =
        runtime::isTestBuild() ? qEnvironmentVariable("QUIZ_TEST_RETRY_MS").toLongLong() : 0;
    if (testMs > 0)
        plan = {std::chrono::milliseconds(testMs), std::chrono::milliseconds(testMs * 10), 3};
    return plan;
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
        warnSettings(exam.warnings);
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
        warnSettings(resultsSettings.warnings);
        QString resultsServer = serverOf(resultsSettings);
        QMap<QString, QString> keys = judgeKeys(settingsFile);
        qInfo("quiz-judge %s starting: settings %s; store %s; results server %s", runtime::programVersion(),
              qPrintable(readLayers(settingsFile).join(QStringLiteral(", ")).isEmpty()
                             ? QStringLiteral("(none)")
                             : readLayers(settingsFile).join(QStringLiteral(", "))),
              qPrintable(storeFile),
              qPrintable(resultsServer.isEmpty() ? QStringLiteral("none") : resultsServer));
        judge::StoreKeeper keeper(storeFile, resultsServer, retryPlan());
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

        // Running attempts keep what they began under; new ones take the limits read here, and
        // the results go to the server named here from the next sending on.
        auto reload = [&] {
            const judge::ExamSettings e = judge::readExamSettings(settingsFile);
            warnSettings(e.warnings);
            const results::Settings r = results::readSettings(settingsFile);
            warnSettings(r.warnings);
            const QMap<QString, QString> now = judgeKeys(settingsFile);
            QStringList changed;
            for (auto it = now.begin(); it != now.end(); ++it)
                if (keys.value(it.key()) != it.value() || !keys.contains(it.key()))
                    changed << it.key();
            for (auto it = keys.begin(); it != keys.end(); ++it)
                if (!now.contains(it.key()))
                    changed << it.key();
            changed.sort();
            keys = now;
            server.attempts().setLimits(e.attempts, qint64(e.resumeMinutes) * 60'000);
            const QString nextServer = serverOf(r);
            if (nextServer != resultsServer) {
                try {
                    keeper.setServer(nextServer);
                    resultsServer = nextServer;
                } catch (const std::exception& ex) {
                    qWarning("quiz-judge: the results server stays as it was: %s", ex.what());
                }
            }
            qInfo("quiz-judge: settings read again; changed: %s%s",
                  qPrintable(changed.isEmpty() ? QStringLiteral("nothing")
                                               : changed.join(QStringLiteral(", "))),
                  changed.filter(QRegularExpression(QStringLiteral("^questions/"))).isEmpty()
                      ? ""
                      : " (the questions folder only at the next start)");
        };
        // A stop (SIGTERM, SIGINT) records every running attempt unfinished before going.
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw Exception(QCoreApplication::translate("quiz-judge", "не настроить сигнал остановки"));
        QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
            char c = 0;
            bool again = false, stop = false;
            while (::read(signalPipe[0], &c, 1) == 1)
                (c == 'h' ? again : stop) = true;
            if (again)
                reload();
            if (stop)
                QCoreApplication::quit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGHUP, onSignal);
        std::signal(SIGPIPE, SIG_IGN);
        sd_notify(0, "READY=1");
        const int code = app.exec();
        qInfo("quiz-judge: stopping; running attempts kept for the next start: %d", server.attempts().size());
        return code;
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("quiz-judge: %1\n").arg(QString::fromUtf8(e.what())));
        return tools::kFailed;
    }
}
