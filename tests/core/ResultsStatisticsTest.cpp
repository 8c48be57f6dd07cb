// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"
#include "support/Attempts.h"
#include "support/ChildProcess.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

using namespace results;

namespace {

// Five pupils, three questions, right = 1:
//        Q1 Q2 Q3  total
//   A     1  1  1    3
//   B     1  1  0    2
//   C     1  0  1    2
//   D     1  0  0    1
//   E     0  0  0    0
// Facility: 4/5, 2/5, 2/5. Totals: mean 1.6, variance (1.96+.16+.16+.36+2.56)/5 = 1.04.
// KR-20 = 3/2 * (1 - (.16+.24+.24)/1.04) = 15/26.
// Q1 against the rest (2,1,1,0 | 0): M1 = 1, M0 = 0, rest mean .8, variance .56,
//   r = (1 - 0) / sqrt(.56) * sqrt(.8 * .2) = sqrt(2/7).
// Q3 against the rest (2,1 | 2,1,0): M1 = 1.5, M0 = 1, variance .56,
//   r = .5 / sqrt(.56) * sqrt(.4 * .6) = .5 * sqrt(3/7); Q2 likewise.
std::vector<Attempt> fivePupils()
{
    // A wrong answer is button 2; E left Q3 unanswered.
    return {attemptWith({1, 1, 1}), attemptWith({1, 1, 2}), attemptWith({1, 2, 1}), attemptWith({1, 2, 2}),
            attemptWith({2, 2, 0})};
}

} // namespace

TEST(Statistics, FiguresWorkedByHand)
{
    const Summary s = summarise(fivePupils());
    ASSERT_EQ(s.questions.size(), 3u);
    EXPECT_DOUBLE_EQ(s.questions[0].facility, 0.8);
    EXPECT_DOUBLE_EQ(s.questions[1].facility, 0.4);
    EXPECT_DOUBLE_EQ(s.questions[2].facility, 0.4);
    ASSERT_TRUE(s.kr20);
    EXPECT_NEAR(*s.kr20, 15.0 / 26.0, 1e-12);
    EXPECT_EQ(s.kr20Attempts, 5);
    ASSERT_TRUE(s.questions[0].discrimination && s.questions[1].discrimination &&
                s.questions[2].discrimination);
    EXPECT_NEAR(*s.questions[0].discrimination, std::sqrt(2.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[1].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[2].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);

    // Choices: [none, 1..5].
    EXPECT_EQ(s.questions[0].choices, (std::array<int, 6>{0, 4, 1, 0, 0, 0}));
    EXPECT_EQ(s.questions[2].choices, (std::array<int, 6>{1, 2, 2, 0, 0, 0}));

    EXPECT_FALSE(s.questions[0].flagged());
    EXPECT_TRUE(s.questions[1].mostlyWrong) << "two of five right";
    EXPECT_FALSE(s.questions[1].reversed);
}

TEST(Statistics, AQuestionStrongPupilsMissIsMarked)
{
    // Q2 is right exactly for those who missed Q1: r = -1.
    const Summary s =
        summarise({attemptWith({1, 2}), attemptWith({1, 2}), attemptWith({2, 1}), attemptWith({2, 1})});
    ASSERT_TRUE(s.questions[1].discrimination);
    EXPECT_NEAR(*s.questions[1].discrimination, -1.0, 1e-12);
    EXPECT_TRUE(s.questions[1].reversed);
    EXPECT_FALSE(s.questions[1].mostlyWrong) << "half right is not most wrong";
}

TEST(Statistics, UndefinedFiguresAreNone)
{
    EXPECT_FALSE(pointBiserial({1, 1, 1}, {1, 2, 3})) << "everyone right";
    EXPECT_FALSE(pointBiserial({1, 0, 1}, {2, 2, 2})) << "scores do not vary";
    EXPECT_FALSE(kr20({{1, 0}})) << "one attempt";
    EXPECT_FALSE(kr20({{1}, {0}})) << "one question";
    EXPECT_FALSE(kr20({{1, 1}, {1, 1}})) << "totals do not vary";
    EXPECT_EQ(facility(0, 0), 0.0);
}

TEST(Statistics, OnlyFinishedAttemptsAndTheirMarksCount)
{
    std::vector<Attempt> attempts = fivePupils();
    attempts[0].mark = 5;
    attempts[1].mark = 4;
    attempts[2].mark = 4;
    Attempt left = attemptWith({2, 2});
    left.finished = false;
    attempts.push_back(left);
    // Asked only Q1: counts for Q1, not for KR-20, which needs every question.
    attempts.push_back(attemptWith({1}));
    const Summary s = summarise(attempts);
    EXPECT_EQ(s.attempts, 7);
    EXPECT_EQ(s.finished, 6);
    EXPECT_EQ(s.marks[5], 1);
    EXPECT_EQ(s.marks[4], 2);
    ASSERT_TRUE(s.meanMark);
    EXPECT_NEAR(*s.meanMark, 13.0 / 3.0, 1e-12);
    EXPECT_EQ(s.questions[0].asked, 6);
    EXPECT_EQ(s.questions[1].asked, 5);
    EXPECT_EQ(s.kr20Attempts, 5);
    EXPECT_NEAR(*s.kr20, 15.0 / 26.0, 1e-12);
}

namespace {

// The figures by their definitions, over a matrix of attempts by questions (-1 not asked):
// what the running sums must agree with.
Summary byMatrix(const std::vector<Attempt>& attempts)
{
    Summary s;
    std::vector<QString> hashes;
    std::vector<std::vector<int>> rows;
    for (const Attempt& a : attempts) {
        if (!a.finished)
            continue;
        std::vector<int> row(hashes.size(), -1);
        for (const AskedQuestion& q : a.questions) {
            auto it = std::find(hashes.begin(), hashes.end(), q.recordHash);
            if (it == hashes.end()) {
                hashes.push_back(q.recordHash);
                for (std::vector<int>& r : rows)
                    r.push_back(-1);
                row.push_back(-1);
                it = hashes.end() - 1;
                s.questions.emplace_back();
            }
            const size_t j = static_cast<size_t>(it - hashes.begin());
            if (row[j] < 0) {
                row[j] = q.right ? 1 : 0;
                ++s.questions[j].asked;
            }
        }
        rows.push_back(row);
    }
    std::vector<std::vector<int>> complete;
    for (const std::vector<int>& row : rows) {
        if (std::none_of(row.begin(), row.end(), [](int v) { return v < 0; }))
            complete.push_back(row);
    }
    s.kr20Attempts = static_cast<int>(complete.size());
    s.kr20 = kr20(complete);
    for (size_t j = 0; j < hashes.size(); ++j) {
        std::vector<int> item;
        std::vector<double> rest;
        for (const std::vector<int>& row : rows) {
            if (row[j] < 0)
                continue;
            int total = 0;
            for (int v : row)
                total += std::max(v, 0);
            item.push_back(row[j]);
            rest.push_back(total - row[j]);
        }
        s.questions[j].discrimination = pointBiserial(item, rest);
    }
    return s;
}

} // namespace

TEST(Statistics, RunningSumsAgreeWithTheMatrixOverManyDistinctQuestions)
{
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const struct
    {
        const char* what;
        int attempts, pool, perAttempt;
    } cases[] = {
        {"one test, every attempt asked all", 300, 12, 12},
        {"a drawn subset of a large pool", 400, 150, 20},
        {"one question each, all distinct", 500, 1'000'000, 1},
        {"a pool that grows late", 200, 40, 38},
        {"every attempt complete until a new question", 300, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Attempt> attempts;
        for (int i = 0; i < c.attempts; ++i) {
            std::vector<int> answers, right;
            for (int k = 0; k < c.perAttempt; ++k) {
                answers.push_back(1 + pick(3));
                right.push_back(1 + pick(2));
            }
            Attempt a = attemptWith(answers, right);
            for (AskedQuestion& q : a.questions) {
                const int id = c.pool == c.perAttempt ? q.seq
                               : c.pool > 100'000     ? i
                                                      : pick(std::min(c.pool, 10 + i / 4 + c.perAttempt));
                q.recordHash = QStringLiteral("h%1").arg(id);
            }
            // Asked twice in one attempt: only the first time counts.
            if (c.perAttempt > 2 && i % 7 == 0)
                a.questions.push_back(a.questions.front());
            a.finished = i % 13 != 5;
            attempts.push_back(a);
        }
        const Summary got = summarise(attempts);
        const Summary want = byMatrix(attempts);
        ASSERT_EQ(got.questions.size(), want.questions.size());
        EXPECT_EQ(got.kr20Attempts, want.kr20Attempts);
        ASSERT_EQ(got.kr20.has_value(), want.kr20.has_value());
        if (want.kr20) {
            EXPECT_NEAR(*got.kr20, *want.kr20, 1e-9);
        }
        for (size_t j = 0; j < want.questions.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(got.questions[j].asked, want.questions[j].asked);
            ASSERT_EQ(got.questions[j].discrimination.has_value(),
                      want.questions[j].discrimination.has_value());
            if (want.questions[j].discrimination) {
                EXPECT_NEAR(*got.questions[j].discrimination, *want.questions[j].discrimination, 1e-9);
            }
        }
    }
}

TEST(Statistics, ManyDistinctQuestionsNeedNoMatrix)
{
    // Forged attempts of one question each, every one a question of its own: a matrix of attempts
    // by questions would take 14 GB. The child may use 512 MiB more than it has at the start.
    const int code = runInChild([] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (512u << 20);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        std::vector<Attempt> attempts;
        for (int i = 0; i < 60'000; ++i) {
            Attempt a = attemptWith({1});
            a.questions[0].recordHash = QString::number(i);
            attempts.push_back(std::move(a));
        }
        const Summary s = summarise(attempts);
        return s.questions.size() == 60'000 && s.kr20Attempts == 0 && s.finished == 60'000 ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "98: out of memory";
}
