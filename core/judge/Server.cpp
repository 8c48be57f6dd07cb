// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/Server.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <algorithm>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace judge {

// Serves the judge's socket: it accepts local connections, learns each peer's uid from the kernel,
// gives each an ExamSession and answers its frames one by one. Everything runs on the event loop
// except reading the test file, which a thread does before posting the result back to the loop.
// Work put off to a later turn carries the socket's pointer and looks the connection up again,
// because drop() may have removed it meanwhile. A hang-up sends its error first, and the socket's
// disconnected signal then leads to drop().
struct Server::Connection
{
    QLocalSocket* socket = nullptr;
    uid_t uid = 0;
    qint64 lastFrame = 0; // on the server's clock
    FrameReader reader;
    std::unique_ptr<ExamSession> session;
    bool queued = false;  // another turn of the loop will serve its next frame
    bool waiting = false; // its show waits for the test to be read
};

namespace {

bool peerUid(qintptr fd, uid_t* uid)
{
    struct ucred cred;
    socklen_t length = sizeof cred;
    // A structure of another size would leave the uid unreliable, so it counts as a failure.
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return false;
    *uid = cred.uid;
    return true;
}

} // namespace

Server::Server(ExamOptions options, Keeper& keeper, ServerLimits limits, const exam::Clock& clock)
    : m_limits(limits), m_attempts(std::move(options), keeper, clock)
{
    m_attempts.load();
    // A silent holder's attempt taken over by a newcomer: the old connection is told and closed.
    m_attempts.onTakenOver = [this](const AttemptHolder* old) {
        for (auto& c : m_connections)
            if (c->session.get() == old) {
                // Queued because hanging up may lead to drop(), which would erase from
                // m_connections while this loop walks it. By then the connection may be gone,
                // hence the lookup.
                QMetaObject::invokeMethod(
                    this,
                    [this, socket = c->socket] {
                        if (Connection* d = connectionOf(socket))
                            hangUp(*d, Fault::Sequence);
                    },
                    Qt::QueuedConnection);
            }
    };
    m_clock.start();
    m_server.setMaxPendingConnections(256);
    connect(&m_server, &QLocalServer::newConnection, this, &Server::accept);
    // Four looks per idle limit, kept between 10 ms and 1 s: a limit of 2000 ms gives 500, one of
    // 60000 gives 1000.
    m_sweep.setInterval(std::clamp(m_limits.idleMs / 4, 10, 1000));
    connect(&m_sweep, &QTimer::timeout, this, &Server::sweepIdle);
    m_sweep.start();
}

Server::~Server()
{
    // The reading thread uses this object to post its result, and destroying a joinable
    // std::thread ends the process, so it is waited for first.
    if (m_reader.joinable())
        m_reader.join();
    for (auto& c : m_connections) {
        c->session->disconnected();
        c->session.reset();
        // Cut off before the abort, whose disconnected signal would otherwise call drop() and
        // erase from the list being walked.
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

void Server::listen(const QString& path)
{
    // A socket file left by a judge that was killed would make listen() fail with the address in
    // use.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        throw Exception(
            QCoreApplication::translate("quiz-judge", "не слушать %1: %2").arg(path, m_server.errorString()));
    // Every local user may connect; who each is, the kernel says.
    if (::chmod(QFile::encodeName(path).constData(), 0666) != 0)
        throw Exception(
            QCoreApplication::translate("quiz-judge", "не открыть %1 всем пользователям").arg(path));
}

void Server::adopt(int fd)
{
    // The descriptor is already bound, so unlike listen() this leaves the socket's path and mode
    // alone.
    if (!m_server.listen(fd))
        throw Exception(
            QCoreApplication::translate("quiz-judge", "не обслужить сокет, переданный systemd: %1")
                .arg(m_server.errorString()));
}

void Server::accept()
{
    // One signal may stand for several connections, so all that wait are taken.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        uid_t uid = 0;
        if (!peerUid(socket->socketDescriptor(), &uid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (!makeRoom(uid)) {
            // Full of connections in exams: the newcomer waits for room, no one is dropped.
            qWarning("quiz-judge: no room for another connection of uid %u: refused", unsigned(uid));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // At most one frame waits in the socket's buffer; the rest stays in the kernel's.
        socket->setReadBufferSize(kMaxFrame);
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->uid = uid;
        c->lastFrame = m_clock.elapsed();
        c->session =
            std::make_unique<ExamSession>(pupilOf(uid, m_attempts.options().teachersGroup), m_attempts);
        // The pointer stays good while m_connections grows, since the vector moves only the
        // unique_ptr. drop() cuts the signals that use it before the connection is destroyed.
        Connection* raw = c.get();
        m_connections.push_back(std::move(c));
        connect(socket, &QLocalSocket::readyRead, this, [this, raw] { readFrom(*raw); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // Bytes that came before readyRead was connected would raise no signal here, and the
        // client could wait for its reply in vain.
        if (socket->bytesAvailable() > 0)
            readFrom(*raw);
    }
}

bool Server::makeRoom(uid_t uid)
{
    // Only a connection outside an exam may make room: one in an attempt stays.
    auto oldestIdle = [this](auto keep) {
        // Finds the connection with the oldest frame among those that `keep` accepts and that are
        // outside an exam; end() when there is none.
        auto found = m_connections.end();
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
            if (keep(**it) && !(*it)->session->inExam() &&
                (found == m_connections.end() || (*it)->lastFrame < (*found)->lastFrame))
                found = it;
        return found;
    };
    const auto sameUid = [uid](const Connection& c) { return c.uid == uid; };
    // At the limit one connection goes before the new one is added: with perUid 3 and three open,
    // the newcomer becomes the third.
    if (std::count_if(m_connections.begin(), m_connections.end(),
                      [&](const std::unique_ptr<Connection>& c) { return sameUid(*c); }) >= m_limits.perUid) {
        const auto it = oldestIdle(sameUid);
        if (it == m_connections.end())
            return false;
        drop((*it)->socket);
    }
    // Counted after the drop above, which may already have made room under this limit too.
    if (static_cast<int>(m_connections.size()) >= m_limits.total) {
        const auto it = oldestIdle([](const Connection&) { return true; });
        if (it == m_connections.end())
            return false;
        drop((*it)->socket);
    }
    return true;
}

void Server::hangUp(Connection& c, Fault fault)
{
    Message error;
    error.type = Type::Error;
    error.fault = fault;
    // Written before the close, which waits for pending bytes. The close may reach drop() at once
    // and destroy the connection, so callers must not use `c` after this method. The session is
    // told of the end here and again in drop().
    c.socket->write(encode(error));
    c.session->disconnected();
    c.socket->disconnectFromServer(); // after the error frame is written
}

void Server::serveLater(Connection& c)
{
    // At most one call is pending for a connection, however often it is asked for.
    if (c.queued)
        return;
    c.queued = true;
    QMetaObject::invokeMethod(
        this,
        [this, socket = c.socket] {
            if (Connection* d = connectionOf(socket)) {
                // Cleared before reading, so that readFrom() can ask for yet another turn.
                d->queued = false;
                readFrom(*d);
            }
        },
        Qt::QueuedConnection);
}

void Server::readFrom(Connection& c)
{
    QLocalSocket* socket = c.socket;
    // A session taken over is about to be hung up. One waiting for the test must not have later
    // frames answered before its show; they stay in the socket until testRead().
    if (c.session->takenOver() || c.waiting)
        return;
    char chunk[4096];
    while (socket->state() == QLocalSocket::ConnectedState) {
        // Replies the client leaves unread are not piled up: past the limit it is dropped.
        if (socket->bytesToWrite() > m_limits.unreadReplies) {
            drop(socket);
            return;
        }
        // Asks for no more than the frame in progress needs, so feed() takes all of it and the
        // next frame stays in the socket. A body of 10000 bytes comes as 4096, 4096 and 1808 after
        // its 4-byte prefix.
        const qsizetype want = std::min<qsizetype>(c.reader.wanted(), sizeof chunk);
        const qint64 got = want > 0 ? socket->read(chunk, want) : 0;
        if (got < 0) {
            drop(socket);
            return;
        }
        c.reader.feed(chunk, static_cast<qsizetype>(got));
        Message request;
        const FrameReader::Result r = c.reader.next(request);
        // The judge's own message types are refused here, but a Grant passes fromWindow() and goes
        // on to the session.
        if (r == FrameReader::Result::Bad || (r == FrameReader::Result::Got && !fromWindow(request.type))) {
            hangUp(c, r == FrameReader::Result::Bad ? c.reader.fault() : Fault::Type);
            return;
        }
        if (r == FrameReader::Result::Got) {
            c.lastFrame = m_clock.elapsed();
            // The request gets no reply now: testRead() answers it through openWith() once the
            // file is read.
            if (c.session->mustReadTest(request)) {
                readTestOffLoop(c);
                return;
            }
            const Message reply = c.session->handle(request);
            // Looked up after handling, so an attempt begun by this very request counts. Only its
            // holder renews the time, which is on the attempts' clock, not on m_clock.
            if (LiveAttempt* live = m_attempts.runningOf(c.session->pupil().login);
                live && live->holder == c.session.get())
                live->holderSeen = m_attempts.clock().nowMs();
            if (reply.type == Type::Error) {
                hangUp(c, reply.fault);
                return;
            }
            socket->write(encode(reply));
            // One frame a turn: the others' frames are served before this client's next.
            if (socket->bytesAvailable() > 0)
                serveLater(c);
            return;
        }
        // Nothing more has come yet; the part already read stays in the reader until the next
        // readyRead.
        if (got == 0)
            break;
    }
}

void Server::readTestOffLoop(Connection& c)
{
    c.waiting = true;
    m_waitingForTest.push_back(c.socket);
    if (m_reading)
        return; // the read under way answers this show too
    m_reading = true;
    // The last read has already posted its result, so this wait is short. It is still needed:
    // assigning to a joinable std::thread ends the process.
    if (m_reader.joinable())
        m_reader.join();
    // The file's name is copied, so the thread reads none of the server's fields; the result is
    // handed over on the loop.
    m_reader = std::thread([this, name = m_attempts.options().questionsFile] {
        const TestFiles::Read read = TestFiles::readWhole(name);
        QMetaObject::invokeMethod(
            this, [this, read] { testRead(read); }, Qt::QueuedConnection);
    });
}

void Server::testRead(const TestFiles::Read& read)
{
    m_reading = false;
    std::vector<QLocalSocket*> waiting;
    // Swapped out, so that a show that starts to wait during this loop joins a new list with its
    // own read.
    waiting.swap(m_waitingForTest);
    for (QLocalSocket* socket : waiting) {
        // An earlier round may have dropped a connection whose socket is still in this local list.
        Connection* c = connectionOf(socket);
        if (!c || !c->waiting)
            continue;
        c->waiting = false;
        const Message reply = c->session->openWith(read);
        if (reply.type == Type::Error) {
            hangUp(*c, reply.fault);
            continue;
        }
        socket->write(encode(reply));
        // Frames that came during the wait were left unread by readFrom(), and readyRead need not
        // come again for them.
        if (socket->bytesAvailable() > 0)
            serveLater(*c);
    }
}

Server::Connection* Server::connectionOf(const QLocalSocket* socket)
{
    // The pointer is only compared, never followed, so one whose socket is already deleted gives
    // null.
    for (auto& c : m_connections)
        if (c->socket == socket)
            return c.get();
    return nullptr;
}

void Server::drop(QLocalSocket* socket)
{
    const auto it =
        std::find_if(m_connections.begin(), m_connections.end(),
                     [socket](const std::unique_ptr<Connection>& c) { return c->socket == socket; });
    // Already removed: a second call for the same socket does nothing.
    if (it == m_connections.end())
        return;
    // Taken off the list first, so nothing that the session's end sets off can find it there.
    std::unique_ptr<Connection> c = std::move(*it);
    m_connections.erase(it);
    c->session->disconnected();
    c->session.reset();
    m_waitingForTest.erase(std::remove(m_waitingForTest.begin(), m_waitingForTest.end(), socket),
                           m_waitingForTest.end());
    // Without this the abort would signal disconnected and enter drop() again. The deletion is put
    // off because this may run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

namespace {
// A client whose request is waiting to be read is not idle, however late a loaded judge is to
// read it: the sweep may run before the socket's own event.
bool requestWaiting(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
    int pending = 0;
    // Bytes not yet in Qt's buffer may still be in the kernel's, so both are asked.
    return ::ioctl(static_cast<int>(socket->socketDescriptor()), FIONREAD, &pending) == 0 && pending > 0;
}
} // namespace

void Server::sweepIdle()
{
    const qint64 now = m_clock.elapsed();
    std::vector<QLocalSocket*> idle;
    m_attempts.sweep(); // an attempt ends on time whether or not its window asks
    // Only a whole frame renews lastFrame, so a client that stops halfway through one still counts
    // as idle. The sockets are gathered first because drop() erases from the list walked here.
    for (const auto& c : m_connections)
        if (now - c->lastFrame >= m_limits.idleMs && !c->session->inExam() && !c->waiting &&
            !requestWaiting(c->socket))
            idle.push_back(c->socket);
    for (QLocalSocket* s : idle)
        drop(s);
}

} // namespace judge
