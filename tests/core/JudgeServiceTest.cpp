// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-judge as a service on its socket, with clients written by hand as a pupil would write
// them: as the unprivileged account, knowing the protocol, and hostile.
#include "core/judge/Protocol.h"
#include "core/results/LocalStore.h"
#include "support/ChildProcess.h"
#include "support/Listening.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

// A blocking client on the judge's socket; every wait ends after 5 s.
class Client
{
public:
    // A failed connection closes the descriptor and leaves -1, so tests have to ask connected()
    // where it matters.
    explicit Client(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        // The structure was zeroed, so a path shorter than sun_path is followed by its terminator.
        std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    // True only when a single write took all the bytes.
    bool send(const QByteArray& bytes)
    {
        return ::write(m_fd, bytes.constData(), bytes.size()) == bytes.size();
    }
    // The number counts for an Answer; other requests carry none, so it can be left at 0.
    bool send(Type type, int number = 0)
    {
        Message m;
        m.type = type;
        m.number = static_cast<std::uint8_t>(number);
        return send(encode(m));
    }
    // The next frame's bytes as sent; empty when the judge hung up or said nothing in time.
    QByteArray frame()
    {
        QByteArray head = take(kLengthPrefix);
        if (head.size() < kLengthPrefix)
            return {};
        // A frame is at most 16 KiB, so the two low bytes hold the whole length: 00 00 00 5b is
        // 91. The casts keep bytes above 0x7f from turning negative before the shift.
        const qsizetype n = (static_cast<std::uint8_t>(head[2]) << 8) | static_cast<std::uint8_t>(head[3]);
        return head + take(n);
    }
    Message reply()
    {
        const QByteArray f = frame();
        Message m;
        // Set in advance so that silence or a hang-up reads as an Error and can't pass for a
        // Status or a Question.
        m.type = Type::Error;
        if (f.size() > kLengthPrefix)
            decodeBody(f.constData() + kLengthPrefix, f.size() - kLengthPrefix, m);
        return m;
    }
    // Whether the judge hung up (end of file within 5 s).
    bool hungUp()
    {
        char c;
        pollfd p{m_fd, POLLIN, 0};
        // poll() also returns 1 when the other side has closed; then read() gives 0, or a negative
        // value after a reset. A waiting byte means the judge is still there, and that byte is
        // used up.
        return ::poll(&p, 1, 5000) == 1 && ::read(m_fd, &c, 1) <= 0;
    }

private:
    // Collects exactly n bytes, or fewer if the judge closes or stays silent. The 5 s apply to
    // each wait, not to the whole.
    QByteArray take(qsizetype n)
    {
        QByteArray out;
        while (out.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            char buffer[4096];
            // Asks for no more than is still missing, so the start of the following frame stays in
            // the socket.
            const ssize_t got =
                ::read(m_fd, buffer, static_cast<size_t>(std::min<qsizetype>(n - out.size(), 4096)));
            if (got <= 0)
                break;
            out.append(buffer, got);
        }
        return out;
    }

    int m_fd = -1;
};

// The judge started by the test, on a socket in a folder every user may enter, over a questions
// folder of mode 0700 that only root (the judge here) may read.
class JudgeProcess
{
public:
    // The folder, the questions and the settings must be in place before the process starts. The
    // constructor returns once the socket is listening, so a test can connect straight away.
    explicit JudgeProcess(const QByteArray& questions, const QStringList& extra = {})
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        QDir(m_dir.path()).mkdir(QStringLiteral("class"));
        ::chmod(QFile::encodeName(classFolder()).constData(), 0700);
        writeQuestions(questions);
        QFile ini(m_dir.filePath(QStringLiteral("quiz.ini")));
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write("[questions]\nfolder=" + QFile::encodeName(classFolder()) + "\n[exam]\nattempts=0\n") <
                0)
            qFatal("cannot write the settings");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable leads the judge's test build to the settings written here.
        env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), ini.fileName());
        m_process.setProcessEnvironment(env);
        // The judge's error output appears among the test's own, which helps when a start fails.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral(QUIZ_JUDGE_TOOL),
            QStringList{QStringLiteral("--listen"), socket(), QStringLiteral("--store"), store()} + extra);
        waitUntilListening(socket());
    }
    // After stop() the process has already ended and both calls do nothing.
    ~JudgeProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    // Replaces the whole file; a short write ends the test program, because no later result would
    // mean anything.
    void writeQuestions(const QByteArray& bytes)
    {
        QFile f(classFolder() + QStringLiteral("/tovi.rec"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the questions");
    }
    // Stops the judge as systemd does, so that it records what is running.
    bool stop()
    {
        m_process.terminate();
        return m_process.waitForFinished(5000) && m_process.exitCode() == 0;
    }
    QString classFolder() const { return m_dir.filePath(QStringLiteral("class")); }
    QString socket() const { return m_dir.filePath(QStringLiteral("judge.sock")); }
    QString store() const { return m_dir.filePath(QStringLiteral("results.sqlite")); }

private:
    // Declared before the process and so destroyed after it: the folder goes only once the process
    // object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};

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
    // The account is dropped before connecting, since the kernel reports the account that
    // connects. Each failure has its own exit code, 90 to 93, to show which step went wrong.
    if (!dropToNobody())
        return 90;
    // Only EACCES will do: a missing file would also fail to open, but would prove nothing about
    // permissions.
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
        // Byte 5 is the type, after four length bytes and the version. The cast is needed because
        // the judge's types lie above 0x7f and a plain char may be signed. Anything but a Question
        // ends the quiz, and that last frame is still collected.
        if (f.size() < 6 || f[5] != static_cast<char>(Type::Question))
            break;
        c.send(Type::Answer, 1);
        verdicts += c.frame();
    }
    // In hex no frame can contain a newline, so the single one separates the two parts.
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

TEST(JudgeService, AKilledWindowAndAStoppedJudgeLeaveUnfinishedAttempts)
{
    JudgeProcess judge(questionsWithRights({1, 1, 1}));
    // Runs as a separate process, so that the window can be killed in the middle of a question
    // without harm to the test.
    WaitingChild window([&] {
        if (!dropToNobody())
            return false;
        static Client* c = new Client(judge.socket()); // lives until the child is killed
        c->send(Type::Open);
        c->send(Type::Next);
        // The && fixes the order of reading: the first reply belongs to Open, the second to Next.
        return c->reply().type == Type::Status && c->reply().type == Type::Question;
    });
    ASSERT_TRUE(window.ready());
    window.end(); // killed mid-attempt
    // This second attempt is left open on purpose, so that stopping the judge finds it running.
    Client other(judge.socket());
    other.send(Type::Open);
    other.reply();
    other.send(Type::Next);
    other.reply(); // the judge has seen the first window go by now
    ASSERT_TRUE(judge.stop());

    results::LocalStore store(judge.store());
    const std::vector<results::Attempt> kept = store.kept();
    // One attempt ended by the kill and one by the stop, in that order.
    ASSERT_EQ(kept.size(), 2u);
    for (const results::Attempt& a : kept) {
        EXPECT_FALSE(a.finished);
        EXPECT_FALSE(a.mark.has_value());
        // A question counts as asked once it is sent, even if no answer came.
        EXPECT_EQ(a.asked, 1);
    }
    EXPECT_EQ(kept[0].login, QStringLiteral("nobody"));
    // The second client is the test itself, which has to run as root.
    EXPECT_EQ(kept[1].login, QStringLiteral("root"));
}

TEST(JudgeService, HostileFramesAndCrowdsAreCutOffAndOthersStillServed)
{
    JudgeProcess judge(questionsWithRights({2}));
    // The four characters "hell" read as a length of 0x68656c6c, far over the limit, so plain text
    // fails as a length. 0x4000 is 16384, more than the 16380 a body may have. 0x81 is a Status,
    // which only the judge sends.
    const struct
    {
        const char* what;
        QByteArray bytes;
        Fault fault;
    } cases[] = {
        {"text", QByteArray("hello, judge\n"), Fault::Length},
        {"a length over 16 KiB", QByteArray::fromHex("00004000") + QByteArray(100, 'x'), Fault::Length},
        {"another version", QByteArray::fromHex("000000020201"), Fault::Version},
        {"a judge's message", QByteArray::fromHex("0000000401810000"), Fault::Type},
        {"an answer before any question", QByteArray::fromHex("00000003010301"), Fault::Sequence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, because the judge hangs up after reporting the fault.
        Client client(judge.socket());
        ASSERT_TRUE(client.send(c.bytes));
        const Message m = client.reply();
        EXPECT_EQ(m.type, Type::Error);
        EXPECT_EQ(m.fault, c.fault);
        EXPECT_TRUE(client.hungUp());
    }

    // A fifth connection of one account: the one idle longest goes.
    std::vector<std::unique_ptr<Client>> crowd;
    for (int i = 0; i < 5; ++i) {
        crowd.push_back(std::make_unique<Client>(judge.socket()));
        crowd.back()->send(Type::Close); // a frame each, in order
        // Waiting for each reply before the next connection fixes the order of activity and makes
        // crowd[0] the one idle longest. Close with no test open is answered with 103.
        EXPECT_EQ(crowd.back()->reply().code, 103);
    }
    EXPECT_TRUE(crowd[0]->hungUp());
    // The other four must still get answers, so just one connection was given up.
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
