// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quiz-judge run by a test on a socket of its own, and a client of it written by hand as a pupil
// would write one.

#include "core/judge/Protocol.h"
#include "support/Listening.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace judge {

// A blocking client on the judge's socket; every wait ends after 5 s.
class Client
{
public:
    explicit Client(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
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
    // Writes what the socket takes now without waiting; false once it takes nothing or is gone.
    bool sendNow(const QByteArray& bytes)
    {
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()),
                      MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
    }
    bool send(const QByteArray& bytes)
    {
        return ::write(m_fd, bytes.constData(), bytes.size()) == bytes.size();
    }
    bool send(Type type, int number = 0, int seq = 0)
    {
        Message m;
        m.type = type;
        m.number = static_cast<std::uint8_t>(number);
        m.seq = static_cast<std::uint16_t>(seq);
        return send(encode(m));
    }
    Message ask(Type type, int number = 0, int seq = 0)
    {
        send(type, number, seq);
        return reply();
    }
    // The next frame's bytes as sent; empty when the judge hung up or said nothing in time.
    QByteArray frame()
    {
        QByteArray head = take(kLengthPrefix);
        if (head.size() < kLengthPrefix)
            return {};
        const qsizetype n = (static_cast<std::uint8_t>(head[2]) << 8) | static_cast<std::uint8_t>(head[3]);
        return head + take(n);
    }
    Message reply()
    {
        const QByteArray f = frame();
        Message m;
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
        return ::poll(&p, 1, 5000) == 1 && ::read(m_fd, &c, 1) <= 0;
    }

private:
    QByteArray take(qsizetype n)
    {
        QByteArray out;
        while (out.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                break;
            char buffer[4096];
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
// folder of mode 0700 that only root (the judge here) may read. It may be killed and started
// again over the same store, as systemd does after a crash.
class JudgeProcess
{
public:
    explicit JudgeProcess(const QByteArray& questions, const QStringList& extra = {},
                          const QByteArray& exam = "attempts=0", const QStringList& environment = {})
        : m_extra(extra), m_environment(environment)
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        QDir(m_dir.path()).mkdir(QStringLiteral("class"));
        ::chmod(QFile::encodeName(classFolder()).constData(), 0700);
        writeQuestions(questions);
        writeSettings(exam);
        start();
    }
    // The settings' group "exam" and what follows it (further groups may follow).
    void writeSettings(const QByteArray& exam)
    {
        QFile ini(m_dir.filePath(QStringLiteral("quiz.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            ini.write("[questions]\nfolder=" + QFile::encodeName(classFolder()) + "\n[exam]\n" + exam +
                      "\n") < 0)
            qFatal("cannot write the settings");
        ini.close();
        m_settings = ini.fileName();
    }
    // As systemctl reload does.
    void hangUp() { ::kill(static_cast<pid_t>(m_process->processId()), SIGHUP); }
    // What the judge logged, in all its runs.
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("judge.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Whether the log comes to hold `text` within 5 s.
    bool logs(const QString& text) const
    {
        for (int i = 0; i < 500; ++i) {
            if (log().contains(text))
                return true;
            ::usleep(10'000);
        }
        return false;
    }
    ~JudgeProcess()
    {
        m_process->terminate();
        m_process->waitForFinished(5000);
    }
    void start()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), m_settings);
        for (const QString& e : m_environment)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        m_process->setProcessEnvironment(env);
        m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("judge.log")), QIODevice::Append);
        m_process->start(
            QStringLiteral(QUIZ_JUDGE_TOOL),
            QStringList{QStringLiteral("--listen"), socket(), QStringLiteral("--store"), store()} + m_extra);
        waitUntilListening(socket());
    }
    // Killed with SIGKILL (or a power cut), then started again.
    void killAndStart()
    {
        m_process->kill();
        m_process->waitForFinished(5000);
        start();
    }
    void writeQuestions(const QByteArray& bytes)
    {
        QFile f(classFolder() + QStringLiteral("/tovi.rec"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the questions");
    }
    // Stops the judge as systemd does.
    bool stop()
    {
        m_process->terminate();
        return m_process->waitForFinished(5000) && m_process->exitCode() == 0;
    }
    qint64 pid() const { return m_process->processId(); }
    QString classFolder() const { return m_dir.filePath(QStringLiteral("class")); }
    QString socket() const { return m_dir.filePath(QStringLiteral("judge.sock")); }
    QString store() const { return m_dir.filePath(QStringLiteral("results.sqlite")); }

private:
    QTemporaryDir m_dir;
    QStringList m_extra;
    QStringList m_environment;
    QString m_settings;
    std::unique_ptr<QProcess> m_process;
};

} // namespace judge
