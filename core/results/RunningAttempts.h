// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attempts a protected exam is running, kept in the judge's own store as they go: each one's
// start with its plan and deadline, and every judgement before the pupil is told it. An attempt
// ends by becoming an ordinary kept (or pending) attempt in the same transaction that lets its
// running rows go, so it is never both nor neither.

#include "core/exam/AttemptEngine.h"
#include "core/results/Attempt.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace results {

class LocalStore;

struct RunningAttempt
{
    // The attempt's details; its questions, totals and end are made at its end.
    Attempt header;
    std::shared_ptr<const exam::TestBytes> test;
    exam::KeptPlan plan;
    bool shortTail = false;
    std::optional<qint64> deadlineMs; // wall clock, ms since the epoch
    qint64 seenMs = 0;                // when a window last took a step, wall clock
    std::vector<exam::Judgement> judged;
};

class RunningAttempts
{
public:
    explicit RunningAttempts(LocalStore& store) : m_store(store) {}

    // Each throws an Exception when the store cannot be written; nothing is then changed.
    void begin(const RunningAttempt& attempt);
    void judged(const QUuid& id, const std::vector<exam::Judgement>& steps, qint64 seenMs);
    void seen(const QUuid& id, qint64 seenMs);
    void moveDeadline(const QUuid& id, std::optional<qint64> deadlineMs);
    // Records `done` (its questions filled in) as `state` ("kept" or "pending") and lets the
    // running attempt of the same id go.
    void finish(const Attempt& done, const QString& state);

    std::vector<RunningAttempt> all();
    // Running attempts of `login` on the test with this fingerprint.
    int countOn(const QString& login, const QString& testSha256);

    // The plan as kept: per question a u32 record place and five answer places (0xff: empty);
    // a test asked in order keeps only the u32 count of its records, its high bit set.
    static QByteArray encodePlan(const exam::KeptPlan& plan);
    static exam::KeptPlan decodePlan(const QByteArray& bytes);

private:
    LocalStore& m_store;
};

// The kept attempt an engine's judgements make, its rows in order; `header` gives the rest.
Attempt finishedAttempt(Attempt header, const exam::AttemptEngine& engine);

} // namespace results
