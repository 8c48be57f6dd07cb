#pragma once
// Runs a piece of a test in a forked child, for what a test must really undergo: a refused
// permission (the tests run as root, so the child drops to an unprivileged user) or a file-size
// limit. The child's exit code is the piece's result.

#include <functional>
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
