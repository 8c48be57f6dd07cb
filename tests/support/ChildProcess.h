// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a piece of a test in a forked child, for what a test must really undergo: a refused
// permission (the tests run as root, so the child drops to an unprivileged user) or a file-size
// limit. The child's exit code is the piece's result. Every wait on a child is bounded
// (support/Deadline.h): a child stuck on a lock is killed and the test fails within seconds.

#include "support/Deadline.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

constexpr uid_t kNobody = 65534;

// Reaps `pid` into `status`; a child still running after `bound` is killed first, said on
// standard error, and false returned.
inline bool reapWithin(pid_t pid, int* status, std::chrono::milliseconds bound = kWaitBound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const pid_t got = ::waitpid(pid, status, WNOHANG);
        if (got == pid)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "the child %d did not end within %lld ms: killed\n", static_cast<int>(pid),
                 static_cast<long long>(bound.count()));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// Returns the child's exit code, or -1 when it did not exit normally or within the bound (a
// child that plays for a minute on purpose says so).
inline int runInChild(const std::function<int()>& body, std::chrono::milliseconds bound = kWaitBound)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || !reapWithin(pid, &status, bound))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool dropToNobody()
{
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

// Made-up accounts of a school: the teachers' group, a teacher in it and a pupil outside it.
constexpr gid_t kTeachers = 64200;
constexpr uid_t kTeacher = 64201;
constexpr uid_t kPupil = 64202;

// Becomes `uid` with the primary group `gid` and the supplementary `groups`.
inline bool dropTo(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups = {})
{
    const gid_t* list = groups.size() ? groups.begin() : nullptr;
    return ::setgroups(groups.size(), list) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
           ::geteuid() == uid;
}

inline bool dropToTeacher()
{
    return dropTo(kTeacher, kTeachers, {kTeachers});
}

inline bool dropToPupil()
{
    return dropTo(kPupil, kPupil);
}

// A forked child that does `setUp` (taking locks, opening files...) and then waits until it is
// killed, when this goes: for another process that holds something while the test works. A
// `setUp` that has not answered within the bound counts as failed.
class WaitingChild
{
public:
    explicit WaitingChild(const std::function<bool()>& setUp)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const char c = setUp() ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        pollfd answer{ready[0], POLLIN, 0};
        const int bound = static_cast<int>(std::chrono::milliseconds(kWaitBound).count());
        int polled = 0;
        while (m_pid > 0 && (polled = ::poll(&answer, 1, bound)) < 0 && errno == EINTR) {
        }
        if (m_pid > 0 && polled != 1)
            std::fprintf(stderr, "the waiting child's set-up did not answer within %d ms\n", bound);
        else
            m_ready = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;
    ~WaitingChild() { end(); }
    // Whether `setUp` succeeded in the child.
    bool ready() const { return m_ready; }
    void end()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};
