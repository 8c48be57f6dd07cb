// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/judge/JudgeClient.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace judge {
namespace {

// Waits for the socket within the deadline; false when the time is up or it failed.
bool ready(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Worked out anew on each turn, so a poll interrupted by a signal does not stretch the
        // deadline.
        const int left = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
        const int r = ::poll(&p, 1, left);
        // A hang-up counts as ready, so that recv can still collect what was sent before it.
        if (r > 0)
            return (p.revents & (events | POLLHUP)) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// Returns a connected descriptor that the caller owns, or -1.
int connectToJudge(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound leaves room for the terminating zero.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Sends the whole frame, then reads until one whole reply is in, both under the same deadline.
// After false the stream may stand in the middle of a frame; the descriptor is left open for the
// caller.
bool exchangeWithJudge(int fd, const Message& request, Message& reply, const QDeadlineTimer& deadline)
{
    const QByteArray frame = encode(request);
    for (qsizetype sent = 0; sent < frame.size();) {
        if (!ready(fd, POLLOUT, deadline))
            return false;
        const ssize_t n =
            ::send(fd, frame.constData() + sent, static_cast<size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        // An interrupted send returns -1, which counts as no bytes sent.
        sent += std::max<ssize_t>(n, 0);
    }
    FrameReader reader;
    for (;;) {
        const FrameReader::Result r = reader.next(reply);
        if (r == FrameReader::Result::Got)
            return true;
        if (r == FrameReader::Result::Bad || !ready(fd, POLLIN, deadline))
            return false;
        char buffer[4096];
        // Takes no more than the reader asks for, since bytes read past this reply would be lost
        // with the local reader.
        const qsizetype want = std::min<qsizetype>(reader.wanted(), sizeof buffer);
        const ssize_t got = ::recv(fd, buffer, static_cast<size_t>(want), 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        reader.feed(buffer, std::max<ssize_t>(got, 0));
    }
}

} // namespace judge
