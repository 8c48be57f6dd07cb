// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ResultsSource.h"

#include "core/judge/ExamSettings.h"
#include "core/results/Settings.h"
#include "core/results/StoreChoice.h"
#include "core/runtime/Failures.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace tools {
namespace {

// The server connection the command reads through, for the advice when the server refuses it.
QString g_reading;

} // namespace

// Turns a refusal into advice where the teacher can act on it, and passes it on unchanged
// otherwise. reading() calls it from its catch block, which the bare throws here rely on: with no
// exception being handled, a bare throw ends the program. g_reading is empty unless loadAttempts
// chose a server, and then there is no role to advise about.
void refusedReading(const results::ServerRefused& e)
{
    // Called from the handler: a bare throw gives back the refusal as it was caught.
    if (g_reading.isEmpty())
        throw;
    // Authentication and Privilege leave the switch for the role advice below. A missing database
    // or schema gets its own message, since another role would not help there. The remaining
    // faults go up as they were caught.
    switch (e.fault()) {
    case results::ServerFault::Privilege:
    case results::ServerFault::Authentication:
        break;
    case results::ServerFault::NoDatabase:
    case results::ServerFault::NoSchema:
        throw Exception(QCoreApplication::translate(
                            "quiz-results",
                            "на сервере нет базы результатов (%1). Её создаёт "
                            "quiz-results setup-server, см. /usr/share/doc/velt-quiz/administrators.md")
                            .arg(e.message()));
    default:
        throw;
    }
    // The keyword must stand at the start or after a space, so "xuser=a" does not match, and
    // quotes around the value are left out: "host=h user='ivanova'" gives ivanova.
    static const QRegularExpression user(QStringLiteral("(?:^|\\s)user\\s*=\\s*'?([^'\\s]+)"));
    const QRegularExpressionMatch m = user.match(g_reading);
    const QString role = m.hasMatch() ? m.captured(1)
                         : g_reading.contains(QStringLiteral("service="))
                             ? QCoreApplication::translate("quiz-results", "из службы quiz")
                             : QString::fromLocal8Bit(qgetenv("USER"));
    // Both values go in through one arg call, so a percent sign in the server's message is not
    // taken for a place to fill.
    throw Exception(
        QCoreApplication::translate(
            "quiz-results",
            "сервер не даёт роли «%1» читать результаты (%2). Используйте свою роль: роль учителя "
            "в группе quiz_teacher, записанную в ~/.pg_service.conf как служба [quiz] (host=…, "
            "dbname=quiz, user=ВАША-РОЛЬ; пароль — в ~/.pgpass, 0600), или --server "
            "\"host=… dbname=quiz user=ВАША-РОЛЬ\"; как её получить — в "
            "/usr/share/doc/velt-quiz/administrators.md")
            .arg(role, e.message()));
}

// Fills either server or local in the result, never both, and builds the stored source and its
// filter on whichever was opened.
Loaded loadAttempts(const ResultsArgs& a)
{
    const results::Settings s = settingsFor(a);
    Loaded l;
    l.judged = !judge::readExamSettings(settingsPath(a)).judge.isEmpty();
    // The same rule as the workspace's Results page.
    const results::StoreChoice chosen = results::chooseStore(s, settingsPath(a), a.server, a.database);
    const QString server = chosen.kind == results::ChosenStore::Server ? chosen.where : QString();
    // Set before the connection is made, so that a refusal thrown while connecting already finds
    // it in refusedReading. For a local store it becomes empty.
    g_reading = server;
    if (!server.isEmpty()) {
        bool hadPassword = false;
        QString error;
        const QString conninfo = results::connectionWithoutPassword(server, &hadPassword, &error);
        if (!error.isEmpty())
            throw Exception(QCoreApplication::translate("quiz-results", "строка подключения: %1").arg(error));
        if (hadPassword)
            print(stderr, QCoreApplication::translate(
                              "quiz-results", "quiz-results: пароль в строке подключения не используется; "
                                              "храните его в ~/.pgpass\n"));
        // From here on conninfo replaces the string as given, both for connecting and for the
        // source line shown to the teacher.
        l.server = std::make_unique<results::ServerReader>(conninfo);
        l.stored = l.server->attemptSource();
        l.source = QCoreApplication::translate("quiz-results", "сервер PostgreSQL (%1)").arg(conninfo);
    } else {
        const QString file = chosen.where;
        if (chosen.kind == results::ChosenStore::LocalFile && !QFile::exists(file))
            throw Exception(
                QCoreApplication::translate("quiz-results",
                                            "нет базы результатов %1: на этом компьютере под этой учётной "
                                            "записью ещё никто не закончил опрос")
                    .arg(file));
        l.local = std::make_unique<results::LocalStore>(file);
        l.stored = l.local->attemptSource();
        l.source = chosen.kind == results::ChosenStore::JudgeStore
                       ? QCoreApplication::translate("quiz-results", "база службы проверки %1").arg(file)
                       : QCoreApplication::translate("quiz-results", "база SQLite %1").arg(file);
    }
    // The filter is built on the object stored points to. Moving Loaded moves only the pointers,
    // so that object stays where it is, but stored must be kept as long as attempts is used.
    l.attempts = std::make_unique<results::FilteredSource>(*l.stored, a.filter);
    return l;
}

} // namespace tools
