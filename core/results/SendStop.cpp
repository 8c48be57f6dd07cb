// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/SendStop.h"

#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace results {

using Clock = std::chrono::steady_clock;

SendStop::SendStop() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw Exception(QCoreApplication::translate("Results", "не создать сигнал остановки отправителя: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

SendStop::~SendStop()
{
    ::close(m_fd);
}

void SendStop::request() noexcept
{
    // Swapped in only while the time is still zero, so a second request keeps the first one's
    // time.
    Clock::rep unset = 0;
    m_at.compare_exchange_strong(unset, Clock::now().time_since_epoch().count());
    // Set after the time: a thread that sees requested() true then also finds requestedAt() filled
    // in.
    m_requested.store(true);
    const std::uint64_t one = 1;
    // Raises the eventfd's counter above zero, which makes fd() readable to a poll; being
    // non-blocking, the write cannot hold up the caller.
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

Clock::time_point SendStop::requestedAt() const noexcept
{
    return Clock::time_point(Clock::duration(m_at.load()));
}

} // namespace results
