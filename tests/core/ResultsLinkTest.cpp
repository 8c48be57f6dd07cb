// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox's connection to the server, without a server: the options every connection gets,
// and a server that takes the connection and never answers.

#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Recorder.h"
#include "core/results/ServerOptions.h"
#include "core/runtime/Failures.h"
#include "support/QtPrint.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace results;
using Clock = std::chrono::steady_clock;

TEST(ServerOptions, EveryConnectionWaitsABoundedTime)
{
    struct Case
    {
        const char* conninfo;
        const char* connectTimeout;
    };
    const Case cases[] = {
        {"host=db.school dbname=quiz", "5"},
        // The words in another option's value are not the option.
        {"host=db.school application_name='no connect_timeout=60'", "5"},
        {"host=db.school connect_timeout=2", "2"},
        {"postgresql://pupil@db.school/quiz?connect_timeout=3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conninfo);
        std::map<QByteArray, std::vector<QByteArray>> options;
        for (const auto& [key, value] : connectionOptions(QString::fromUtf8(c.conninfo)))
            options[key].push_back(value);
        EXPECT_EQ(options["connect_timeout"], std::vector<QByteArray>{c.connectTimeout});
        EXPECT_EQ(options["keepalives"], std::vector<QByteArray>{"1"});
        EXPECT_EQ(options["tcp_user_timeout"].size(), 1u);
        EXPECT_EQ(options["host"], std::vector<QByteArray>{"db.school"});
    }
    try {
        connectionOptions(QStringLiteral("host='db.school"));
        ADD_FAILURE() << "an unclosed quote is read";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("строку подключения не прочитать: ")))
            << e.message().toStdString();
    }
}

namespace {

// Takes connections and never says a word, for `lifetime` at most.
class SilentServer
{
public:
    explicit SilentServer(std::chrono::seconds lifetime)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, end = Clock::now() + lifetime] {
            std::vector<int> taken;
            while (!m_done && Clock::now() < end) {
                pollfd p{m_listener, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1) {
                    taken.push_back(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
                    ++m_taken;
                }
            }
            for (const int fd : taken)
                ::close(fd);
        });
    }
    ~SilentServer()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    // Until a client has connected, up to `bound`.
    bool waitForClient(std::chrono::milliseconds bound) const
    {
        const auto end = Clock::now() + bound;
        while (m_taken == 0) {
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

} // namespace

// The server takes the connection and never answers: the program still ends within seconds of
// its last window, and the attempt stays pending.
TEST(ServerWriter, TheProgramEndsWithinSecondsWhenTheServerNeverAnswers)
{
    SilentServer silent(std::chrono::seconds(30));
    ASSERT_NE(silent.port(), 0);
    QTemporaryDir dir;
    Settings s;
    s.store = StoreKind::Postgresql;
    s.connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=quiz application_name=connect_timeout")
                       .arg(silent.port());
    s.localFile = dir.filePath(QStringLiteral("results.sqlite"));
    Clock::time_point closed;
    {
        Recorder r(s, {QStringLiteral("pupil"), QString(), QStringLiteral("pc1")});
        r.attemptStarted(QStringLiteral("/q/tovi.rec"));
        r.attemptFinished(0, 0, 0);
        // The window closes while the program waits for the server's answer.
        EXPECT_TRUE(silent.waitForClient(std::chrono::seconds(10)));
        closed = Clock::now();
        r.finishUnfinished();
    }
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(5));
    LocalStore local(s.localFile);
    EXPECT_EQ(Outbox(local).pendingCount(), 1);
}
