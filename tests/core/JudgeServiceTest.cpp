// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-judge as a service on its socket, with clients written by hand as a pupil would write
// them: as the unprivileged account, knowing the protocol, and hostile.
#include "core/judge/AttemptTable.h"
#include "core/judge/Protocol.h"
#include "core/results/LocalStore.h"
#include "support/ChildProcess.h"
#include "support/JudgeProcess.h"
#include "support/Listening.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace judge;

namespace {

// One record for each entry, which is its right answer. All texts depend on the position alone, so
// two lists of equal length give files that differ only in the right answers.
QByteArray questionsWithRights(const std::vector<std::uint8_t>& rights)
{
    QByteArray file;
    int k = 0;
    for (std::uint8_t r : rights)
        file += bytesOf(question({QStringLiteral("Вопрос %1").arg(++k), QStringLiteral("вторая строка")},
                                 {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                                  QStringLiteral("четыре"), QStringLiteral("пять")},
                                 r));
    return file;
}

// Plays the whole quiz as nobody, always pressing the first answer; returns through `out`
// every byte the judge sent before each answer, then a line of the verdicts.
int playAsNobody(const QString& socket, const QString& questionsFile, int fd)
{
    if (!dropToNobody())
        return 90;
    if (::open(QFile::encodeName(questionsFile).constData(), O_RDONLY) >= 0 || errno != EACCES)
        return 91; // the pupil cannot read the test itself
    Client c(socket);
    if (!c.connected())
        return 92;
    QByteArray beforeAnswers, verdicts;
    c.send(Type::Open);
    beforeAnswers += c.frame();
    Message name;
    name.type = Type::Name;
    name.name = QStringLiteral("Вася Пупкин");
    c.send(encode(name));
    beforeAnswers += c.frame();
    for (;;) {
        c.send(Type::Next);
        const QByteArray f = c.frame();
        beforeAnswers += f;
        if (f.size() < 8 || f[5] != static_cast<char>(Type::Question))
            break;
        const int asked = (static_cast<std::uint8_t>(f[6]) << 8) | static_cast<std::uint8_t>(f[7]);
        c.send(Type::Answer, 1, asked);
        verdicts += c.frame();
    }
    const QByteArray all = beforeAnswers.toHex() + '\n' + verdicts.toHex();
    return ::write(fd, all.constData(), all.size()) == all.size() ? 0 : 93;
}

} // namespace

TEST(JudgeService, APupilsClientLearnsNoRightAnswerBeforeAnsweringAndTheJudgeRecordsItsAccount)
{
    // The same test with its right answers moved (away from the first, which the client presses,
    // so that the verdicts it has had agree): what comes before each answer must not differ.
    const std::vector<std::vector<std::uint8_t>> variants = {{2, 3, 4}, {5, 4, 2}, {3, 5, 5}};
    std::vector<QByteArray> before, verdicts;
    for (const auto& rights : variants) {
        // A new judge with its own folder and store for each variant, so each store must end up
        // with a single attempt.
        JudgeProcess judge(questionsWithRights(rights));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // The pipe is read only after the child has ended, so its output has to fit into the
        // pipe's buffer. The parent closes its write end before reading, or readAll() would wait
        // for an end that never comes.
        const int code = runInChild([&] {
            ::close(pipe[0]);
            return playAsNobody(judge.socket(), judge.classFolder() + QStringLiteral("/tovi.rec"), pipe[1]);
        });
        ::close(pipe[1]);
        QFile got;
        ASSERT_TRUE(got.open(pipe[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
        const QList<QByteArray> parts = got.readAll().split('\n');
        ASSERT_EQ(code, 0);
        ASSERT_EQ(parts.size(), 2);
        before.push_back(parts[0]);
        verdicts.push_back(parts[1]);

        results::LocalStore store(judge.store());
        const std::vector<results::Attempt> kept = store.kept();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].login, QStringLiteral("nobody")) << "the kernel's account, not the typed name";
        EXPECT_EQ(kept[0].pupilName, QStringLiteral("Вася Пупкин"));
        // The client presses answer 1 and no variant has 1 as a right answer, so nothing is right.
        EXPECT_EQ(kept[0].right, 0);
        EXPECT_EQ(kept[0].asked, 3);
        EXPECT_TRUE(kept[0].recordedBy.startsWith(QStringLiteral("quiz-judge@")));
        // A SHA-256 digest written in hex has 64 digits.
        EXPECT_EQ(kept[0].testSha256.size(), 64);
    }
    // Otherwise the comparisons below would also hold if nothing had been received.
    EXPECT_FALSE(before[0].isEmpty());
    for (size_t i = 1; i < variants.size(); ++i) {
        EXPECT_EQ(before[i], before[0]) << i;
        EXPECT_NE(verdicts[i], verdicts[0]) << "the verdicts do tell, once answered";
    }
}

// Without a server, `quiz-results grant` asks the judge named in the settings on its socket; the
// judge takes the grant from the kernel's account of a teacher (here root), refuses a pupil's,
// keeps who granted it, and the pupil at the limit may then start again.
TEST(JudgeService, AGrantOnTheSocketLetsThePupilAtTheLimitStartAgain)
{
    JudgeProcess judge(questionsWithRights({2}), {}, "attempts=1");
    // The type of the reply to the pupil's first "Вопрос"; an attempt begun is played out.
    const auto startAsNobody = [&] {
        return runInChild([&] {
            if (!dropToNobody())
                return 90;
            Client c(judge.socket());
            if (c.ask(Type::Open) != Message{})
                return 91;
            const Message first = c.ask(Type::Next);
            if (first.type == Type::Question) {
                c.ask(Type::Answer, 1, first.asked);
                if (c.ask(Type::Next).type != Type::End)
                    return 92;
            }
            return static_cast<int>(first.type);
        });
    };
    ASSERT_EQ(startAsNobody(), int(Type::Question));
    ASSERT_EQ(startAsNobody(), int(Type::Refused));

    const int pupilsGrant = runInChild([&] {
        if (!dropToNobody())
            return 90;
        Client c(judge.socket());
        Message grant;
        grant.type = Type::Grant;
        grant.login = QStringLiteral("nobody");
        c.send(encode(grant));
        const Message reply = c.reply();
        return reply.type == Type::Refused &&
                       reply.notice == onlyTeachersGrantText(QStringLiteral("velt-teachers"))
                   ? 0
                   : 93;
    });
    EXPECT_EQ(pupilsGrant, 0) << "a pupil may not grant";
    EXPECT_EQ(startAsNobody(), int(Type::Refused));

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("quiz.ini"));
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[exam]\njudge=" + QFile::encodeName(judge.socket()) + "\n");
    ini.close();
    QProcess command;
    command.start(QStringLiteral(QUIZ_RESULTS_TOOL), {QStringLiteral("grant"), QStringLiteral("nobody"),
                                                      QStringLiteral("--settings"), settings});
    ASSERT_TRUE(command.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(command.readAllStandardOutput()),
              QStringLiteral("nobody: дана ещё одна попытка; ученик может начать её сейчас\n"))
        << command.readAllStandardError().toStdString();
    EXPECT_EQ(command.exitCode(), 0);
    EXPECT_EQ(startAsNobody(), int(Type::Question));
    EXPECT_EQ(startAsNobody(), int(Type::Refused)) << "one attempt granted, one taken";

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grants"));
        db.setDatabaseName(judge.store());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT login, length(test_sha256), granted_by FROM grants")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("nobody"));
        EXPECT_EQ(q.value(1).toInt(), 64) << "the test the judge serves";
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("root"));
        EXPECT_FALSE(q.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grants"));
}

TEST(JudgeService, HostileFramesAndCrowdsAreCutOffAndOthersStillServed)
{
    JudgeProcess judge(questionsWithRights({2}));
    const struct
    {
        const char* what;
        QByteArray bytes;
        Fault fault;
    } cases[] = {
        {"text", QByteArray("hello, judge\n"), Fault::Length},
        {"a length over 16 KiB", QByteArray::fromHex("00004000") + QByteArray(100, 'x'), Fault::Length},
        {"the release before's version", QByteArray::fromHex("000000020101"), Fault::Version},
        {"a judge's message", QByteArray::fromHex("0000000402810000"), Fault::Type},
        {"an answer before any question",
         QByteArray::fromHex("0000000502030001"
                             "01"),
         Fault::Sequence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Client client(judge.socket());
        ASSERT_TRUE(client.send(c.bytes));
        const Message m = client.reply();
        EXPECT_EQ(m.type, Type::Error);
        EXPECT_EQ(m.fault, c.fault);
        EXPECT_TRUE(client.hungUp());
    }

    // A fifth connection of one account: the one idle longest outside an exam goes.
    std::vector<std::unique_ptr<Client>> crowd;
    for (int i = 0; i < 5; ++i) {
        crowd.push_back(std::make_unique<Client>(judge.socket()));
        crowd.back()->send(Type::Close); // a frame each, in order
        EXPECT_EQ(crowd.back()->reply().code, 103);
    }
    EXPECT_TRUE(crowd[0]->hungUp());
    for (int i = 1; i < 5; ++i) {
        crowd[static_cast<size_t>(i)]->send(Type::Close);
        EXPECT_EQ(crowd[static_cast<size_t>(i)]->reply().code, 103) << i;
    }
}

TEST(JudgeService, IdleConnectionsOutsideAnExamAreClosed)
{
    // One second of idle time keeps the test short.
    JudgeProcess judge(questionsWithRights({1}), {QStringLiteral("--idle-timeout"), QStringLiteral("1")});
    // Both connect at the same time, but only one opens a test, so the difference in treatment
    // comes from that alone.
    Client idle(judge.socket()), shown(judge.socket());
    shown.send(Type::Open);
    EXPECT_EQ(shown.reply().code, 0);
    EXPECT_TRUE(idle.hungUp());
    // Longer than the one-second limit, so a shown window under the same rule would be closed by
    // now.
    QThread::msleep(1500);
    shown.send(Type::Next);
    EXPECT_EQ(shown.reply().type, Type::Question) << "a shown window may wait for its pupil";
}

TEST(JudgeService, StartedBySocketActivationItServesTheSocketItIsGiven)
{
    // As systemd starts it from velt-quiz-judge.socket: no --listen, the listening socket passed
    // in (LISTEN_FDS), the judge started at the first connection.
    const QString activate = QStandardPaths::findExecutable(QStringLiteral("systemd-socket-activate"));
    ASSERT_FALSE(activate.isEmpty()) << "systemd-socket-activate (Debian package systemd) is needed";
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("class"));
    QFile test(dir.filePath(QStringLiteral("class/tovi.rec")));
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.write(questionsWithRights({2}));
    // Closed before the judge starts, so that buffered bytes are in the file when it is read.
    test.close();
    QFile ini(dir.filePath(QStringLiteral("quiz.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[questions]\nfolder=" + QFile::encodeName(dir.filePath(QStringLiteral("class"))) + "\n");
    ini.close();
    const QString socket = dir.filePath(QStringLiteral("judge.sock"));
    QProcess systemd;
    systemd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The variable is handed to the started judge with --setenv; no settings path is given on the
    // command line.
    systemd.start(activate, {QStringLiteral("--listen=") + socket,
                             QStringLiteral("--setenv=QUIZ_TEST_SETTINGS_FILE=") + ini.fileName(),
                             QStringLiteral(QUIZ_JUDGE_TOOL), QStringLiteral("--store"),
                             dir.filePath(QStringLiteral("results.sqlite"))});
    // Waits up to 5 s, in steps of 10 ms, for the socket file to appear.
    for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
        QThread::msleep(10);
    // This connection is what starts the judge; it waits in the socket's queue until the judge
    // accepts it.
    Client c(socket);
    ASSERT_TRUE(c.connected());
    c.send(Type::Open);
    const Message opened = c.reply();
    EXPECT_EQ(opened.type, Type::Status);
    // Asserting 0 shows that the judge found the questions through the settings passed on.
    EXPECT_EQ(opened.code, 0);
    c.send(Type::Next);
    EXPECT_EQ(c.reply().type, Type::Question);
    // Without --accept the tool replaces itself with the judge, so this signal reaches the judge.
    systemd.terminate();
    systemd.waitForFinished(5000);
}

// Every line the judge logs names it, those of the code it shares with the quiz and of its
// settings alike, so that the journal finds them all by one name.
TEST(JudgeService, EveryLineOfItsLogBeginsWithItsName)
{
    const struct
    {
        const char* what;
        QByteArray settings;
        QByteArray store; // the store's bytes before the start, or none
    } cases[] = {
        {"a damaged store set aside", "", QByteArray(3000, 'x')},
        {"a settings key it cannot read", "[exam]\nattempts=many\n[results]\nstore=nowhere\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("quiz.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.settings);
        ini.close();
        const QString store = dir.filePath(QStringLiteral("results.sqlite"));
        if (!c.store.isEmpty()) {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.store);
        }
        // No socket given: it logs what it met, then that it has none, and ends.
        QProcess judge;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), ini.fileName());
        env.remove(QStringLiteral("LISTEN_FDS"));
        judge.setProcessEnvironment(env);
        judge.start(QStringLiteral(QUIZ_JUDGE_TOOL), {QStringLiteral("--store"), store});
        ASSERT_TRUE(judge.waitForFinished(10000));
        EXPECT_EQ(judge.exitCode(), 1);
        const QStringList lines =
            QString::fromUtf8(judge.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_GE(lines.size(), 2) << "what it met, and no socket";
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QStringLiteral("quiz-judge: "))) << qPrintable(line);
    }
}

namespace {

// One whole attempt at a one-question test by the test's own account; what the judge said to
// the step that began it.
Type playOneAttempt(const QString& socket)
{
    Client c(socket);
    c.send(Type::Open);
    c.reply();
    const Message first = c.ask(Type::Next);
    if (first.type != Type::Question)
        return first.type;
    c.ask(Type::Answer, 1, first.asked);
    c.ask(Type::Next);
    return first.type;
}

} // namespace

TEST(JudgeService, SighupReadsTheSettingsAgainForNewAttemptsAndLogsWhatChanged)
{
    JudgeProcess judge(questionsWithRights({1}), {}, "attempts=1");
    EXPECT_TRUE(judge.logs(QStringLiteral("starting: settings "))) << judge.log().toStdString();
    EXPECT_TRUE(judge.log().contains(QStringLiteral("results server none"))) << judge.log().toStdString();
    ASSERT_EQ(playOneAttempt(judge.socket()), Type::Question);
    EXPECT_EQ(playOneAttempt(judge.socket()), Type::Refused);
    EXPECT_TRUE(judge.logs(QStringLiteral("refused: 1 of 1 attempts taken"))) << judge.log().toStdString();

    judge.writeSettings("attempts=3\nresume=5");
    judge.hangUp();
    ASSERT_TRUE(judge.logs(QStringLiteral("settings read again; changed: exam/attempts, exam/resume")))
        << judge.log().toStdString();
    EXPECT_EQ(playOneAttempt(judge.socket()), Type::Question) << "the new limit holds for new attempts";
    judge.hangUp();
    EXPECT_TRUE(judge.logs(QStringLiteral("changed: nothing"))) << judge.log().toStdString();
    EXPECT_TRUE(judge.stop());
    EXPECT_TRUE(judge.log().contains(QStringLiteral("quiz-judge: stopping"))) << judge.log().toStdString();
}
