// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an attempt's time limit is measured by: a steady clock in milliseconds that goes on
// while the computer sleeps (CLOCK_BOOTTIME) and is not moved when the time of day is set,
// beside the wall clock that a deadline kept across restarts is written in. The program uses the
// system's; a test moves one by hand, so that no test waits for the time to pass.

#include <QDateTime>
#include <QtGlobal>
#include <ctime>

namespace exam {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start, never going back, counting sleep.
    virtual qint64 nowMs() const = 0;
    // Milliseconds since the epoch, as the time of day stands.
    virtual qint64 wallMs() const { return QDateTime::currentMSecsSinceEpoch(); }
    static const Clock& system();
};

class ManualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_now; }
    // A fixed day's start, moved with the steady clock unless a test sets it apart.
    qint64 wallMs() const override { return m_wall + m_now; }
    void advance(qint64 ms) { m_now += ms; }
    void setWall(qint64 ms) { m_wall = ms - m_now; }

private:
    qint64 m_now = 0;
    qint64 m_wall = 1'800'000'000'000;
};

inline const Clock& Clock::system()
{
    struct Boot final : Clock
    {
        qint64 nowMs() const override
        {
            timespec t{};
            ::clock_gettime(CLOCK_BOOTTIME, &t);
            return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
        }
    };
    static const Boot boot;
    return boot;
}

} // namespace exam
