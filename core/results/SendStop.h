// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signal that ends a send when the program ends: a flag to look at between attempts, and a
// descriptor that a wait for the server polls beside its socket, so that the wait is cut short.

#include <atomic>
#include <chrono>

namespace results {

// Asked for by whoever ends the program, from any thread.
class SendStop
{
public:
    SendStop();
    ~SendStop();
    SendStop(const SendStop&) = delete;
    SendStop& operator=(const SendStop&) = delete;

    void request() noexcept;
    bool requested() const noexcept { return m_requested.load(); }
    // Readable once requested.
    int fd() const noexcept { return m_fd; }
    std::chrono::steady_clock::time_point requestedAt() const noexcept;

private:
    int m_fd = -1;
    std::atomic<bool> m_requested{false};
    std::atomic<std::chrono::steady_clock::rep> m_at{0};
};

} // namespace results
