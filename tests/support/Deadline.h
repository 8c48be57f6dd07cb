// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bound on a wait the test cannot break off itself: a thread of the program that never goes
// idle, a child that never ends, a file lock never given back. Past the bound the test program
// ends at once, saying what it waited for, so that the fault fails the test within seconds
// rather than hanging it until ctest's timeout. In a forked child, make it after the fork.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

// Long enough for what takes a second at most on a loaded machine; a wait this long is a fault.
constexpr std::chrono::seconds kWaitBound{10};

class Deadline
{
public:
    explicit Deadline(std::string what, std::chrono::milliseconds bound = kWaitBound)
        : m_what(std::move(what)), m_watch([this, bound] {
              std::unique_lock lock(m_mutex);
              if (!m_wake.wait_for(lock, bound, [this] { return m_done; })) {
                  std::fprintf(stderr, "gave up after %lld ms waiting for %s\n",
                               static_cast<long long>(bound.count()), m_what.c_str());
                  std::fflush(stdout);
                  ::_exit(124);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watch.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_watch; // last: it starts once the rest is made
};

// `wait()` under a Deadline: `within("the held attempts kept", [&] { r.waitForSending(); })`.
template <class Wait> void within(const std::string& what, Wait&& wait)
{
    Deadline deadline(what);
    wait();
}
