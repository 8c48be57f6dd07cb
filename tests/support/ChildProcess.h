// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a piece of a test in a forked child, for what a test must really undergo: a refused
// permission (the tests run as root, so the child drops to an unprivileged user) or a file-size
// limit. The child's exit code is the piece's result.

#include <csignal>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t kNobody = 65534;

// Returns the child's exit code, or -1 when it did not exit normally.
inline int runInChild(const std::function<int()>& body)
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
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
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
// killed, when this goes: for another process that holds something while the test works.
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
