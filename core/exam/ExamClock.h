// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an attempt's time limit is measured by: a steady clock in milliseconds, the system's in
// the program and one a test moves by hand, so that no test waits for the time to pass.

#include <QElapsedTimer>
#include <QtGlobal>

namespace exam {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start, never going back.
    virtual qint64 nowMs() const = 0;
    static const Clock& system();
};

class ManualClock final : public Clock
{
public:
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
};

inline const Clock& Clock::system()
{
    struct Steady final : Clock
    {
        Steady() { started.start(); }
        qint64 nowMs() const override { return started.elapsed(); }
        QElapsedTimer started;
    };
    static const Steady steady;
    return steady;
}

} // namespace exam
