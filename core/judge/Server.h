// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The judge's listening socket and its connections. Every client is taken as hostile: who it is
// comes from the kernel (SO_PEERCRED), a frame over 16 KiB or malformed ends the connection, a
// connection idle too long outside an exam is closed, a client that does not read its replies is
// dropped, and no uid holds more than a few connections nor all of them more than a fixed number:
// the connection idle longest outside an exam makes room, and when none may, the newcomer is
// refused; a connection in a running attempt is never dropped for another. Each connection has
// one frame served per turn of the event loop, so no client holds the judge for the others.

#include "core/judge/AttemptTable.h"
#include "core/judge/Exam.h"
#include "core/judge/Protocol.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QObject>
#include <QTimer>
#include <list>
#include <memory>
#include <thread>
#include <vector>

class QLocalSocket;

namespace judge {

struct ServerLimits
{
    int idleMs = 60'000;
    int perUid = 4;
    int total = 2000;
    qint64 unreadReplies = 64 * 1024;
};

class Server : public QObject
{
    Q_OBJECT
public:
    // `clock` measures the attempts' time limits. Takes up the running attempts the store kept
    // (throws when it cannot read them).
    Server(ExamOptions options, Keeper& keeper, ServerLimits limits = {},
           const exam::Clock& clock = exam::Clock::system());
    ~Server() override; // the running attempts stay in the store, for the next run

    // Listens on `path`, connectable by every local user (mode 0666); a stale socket left there
    // is replaced. Throws an Exception when it cannot.
    void listen(const QString& path);
    // Serves on a socket already listening (from systemd).
    void adopt(int fd);

    int connections() const { return static_cast<int>(m_connections.size()); }
    AttemptTable& attempts() { return m_attempts; }

private:
    struct Connection;
    void accept();
    void readFrom(Connection& c);
    // A show of a changed test: the file is read and hashed on a thread of its own, and every
    // show waiting for it is answered when it is done.
    void readTestOffLoop(Connection& c);
    void testRead(const TestFiles::Read& read);
    void serveLater(Connection& c);
    void hangUp(Connection& c, Fault fault);
    void drop(QLocalSocket* socket);
    // The connection on `socket`, none when it has gone (a queued call may come after).
    Connection* connectionOf(const QLocalSocket* socket);
    void sweepIdle();
    // Makes room for one more connection of `uid`: drops the connection idle longest outside an
    // exam, of that uid when it has its share or of all when the judge is full; false when none
    // may go (the newcomer is then refused).
    bool makeRoom(uid_t uid);

    ServerLimits m_limits;
    AttemptTable m_attempts;
    QLocalServer m_server;
    QTimer m_sweep;
    QElapsedTimer m_clock;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::vector<QLocalSocket*> m_waitingForTest;
    std::thread m_reader;
    bool m_reading = false;
};

} // namespace judge
