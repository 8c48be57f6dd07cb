// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox's send to the server with many senders at once, as a room's computers or one
// checking service flushing a room do: each sender has its own local store, on disk, holding
// 1,000 pending attempts of 25 questions, and they all send at once. bench/send.sh runs it
// beside pgbench doing the same inserts.
//
//   send_bench prepare FILE ATTEMPTS      a store of pending attempts, the template
//   send_bench send TEMPLATE SENDERS CONNINFO FOLDER
//                                          copies the template once per sender (its attempts
//                                          made distinct), sends them all at once, prints
//                                          attempts per second

#include "core/results/Attempt.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kQuestions = 25;

results::Attempt attempt(int k)
{
    results::Attempt a;
    a.id = QUuid::createUuid();
    a.login = QStringLiteral("pupil%1").arg(k % 30);
    a.fullName = QStringLiteral("Ученик %1").arg(k % 30);
    a.host = QStringLiteral("room12-pc%1").arg(k % 30);
    a.started = QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC).addSecs(k * 60);
    a.ended = a.started.addSecs(600);
    a.questionsFolder = QStringLiteral("/srv/tests/history");
    a.finished = true;
    for (int q = 1; q <= kQuestions; ++q) {
        results::AskedQuestion asked;
        asked.seq = q;
        asked.recordNo = (k + q) % 400 + 1;
        asked.recordHash = QString(64, QLatin1Char("0123456789abcdef"[q % 16]));
        asked.firstLine = QStringLiteral("Вопрос %1: в каком году основан город?").arg(asked.recordNo);
        asked.rightAnswer = 1 + q % 5;
        asked.answer = 1 + (k + q) % 5;
        asked.right = asked.answer == asked.rightAnswer;
        a.right += asked.right;
        a.questions.push_back(asked);
    }
    a.asked = kQuestions;
    a.fingerprint = results::sequenceHash(a.questions);
    a.mark = 2 + a.right * 3 / kQuestions;
    return a;
}

int prepare(const QString& file, int count)
{
    QFile::remove(file);
    results::LocalStore store(file);
    for (int k = 0; k < count; ++k)
        results::Outbox(store).add(attempt(k));
    return 0;
}

// Gives the copy's attempts ids of their own: the last group's first four digits are the sender's.
void makeDistinct(const QString& file, int sender)
{
    const QString name = QStringLiteral("distinct");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            throw Exception(QStringLiteral("cannot open %1").arg(file));
        const QString digits = QStringLiteral("%1").arg(sender, 4, 16, QLatin1Char('0'));
        QSqlQuery q(db);
        for (const QString& s :
             {QStringLiteral("BEGIN"),
              QStringLiteral("UPDATE attempts SET id = substr(id, 1, 24) || '%1' || substr(id, 29)")
                  .arg(digits),
              QStringLiteral("UPDATE answers SET attempt_id = substr(attempt_id, 1, 24) || '%1' || "
                             "substr(attempt_id, 29)")
                  .arg(digits),
              QStringLiteral("COMMIT")})
            if (!q.exec(s))
                throw Exception(QStringLiteral("cannot give %1 its own attempts").arg(file));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int send(const QString& templateFile, int senders, const QString& conninfo, const QString& folder)
{
    QDir().mkpath(folder);
    std::vector<QString> files;
    int perSender = 0;
    for (int i = 0; i < senders; ++i) {
        const QString file = QStringLiteral("%1/sender-%2.sqlite").arg(folder).arg(i);
        QFile::remove(file);
        if (!QFile::copy(templateFile, file))
            throw Exception(QStringLiteral("cannot copy %1 to %2").arg(templateFile, file));
        makeDistinct(file, i);
        files.push_back(file);
    }
    {
        results::LocalStore store(files[0]);
        perSender = results::Outbox(store).pendingCount();
    }
    // A process per sender, as the computers of a room are; all start at once, when the pipe
    // is closed.
    int go[2];
    if (::pipe(go) != 0)
        throw Exception(QStringLiteral("cannot make a pipe"));
    std::vector<pid_t> children;
    for (const QString& file : files) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            int code = 1;
            try {
                results::LocalStore store(file);
                char byte;
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                results::Outbox(store).send(conninfo);
                code = results::Outbox(store).pendingCount() == 0 ? 0 : 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "send_bench: %s\n", e.what());
            }
            std::fflush(stderr);
            ::_exit(code);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    // The children's stores are open before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500 + 10 * senders));
    const auto start = std::chrono::steady_clock::now();
    ::close(go[1]);
    int failed = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const QString& file : files)
        QFile::remove(file);
    if (failed > 0) {
        std::fprintf(stderr, "send_bench: %d senders did not send everything\n", failed);
        return 1;
    }
    std::printf("%.0f\n", senders * perSender / seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QStringLiteral("prepare"))
            return prepare(args[2], args[3].toInt());
        if (args.size() == 6 && args[1] == QStringLiteral("send"))
            return send(args[2], args[3].toInt(), args[4], args[5]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "send_bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: send_bench prepare FILE ATTEMPTS | send TEMPLATE SENDERS CONNINFO FOLDER\n");
    return 2;
}
