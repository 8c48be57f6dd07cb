// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"
#include "support/Attempts.h"
#include "support/ChildProcess.h"
#include "support/ReferenceFigures.h"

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

// Compares summarise with the table and the arithmetic written above fivePupils. The figures that
// go through roots and sums get a tolerance of 1e-12.
TEST(Statistics, FiguresWorkedByHand)
{
    const Summary s = summarise(fivePupils());
    // An ASSERT, since the lines below index three questions.
    ASSERT_EQ(s.questions.size(), 3u);
    EXPECT_DOUBLE_EQ(s.questions[0].facility, 0.8);
    EXPECT_DOUBLE_EQ(s.questions[1].facility, 0.4);
    EXPECT_DOUBLE_EQ(s.questions[2].facility, 0.4);
    ASSERT_TRUE(s.kr20);
    EXPECT_NEAR(*s.kr20, 15.0 / 26.0, 1e-12);
    EXPECT_EQ(s.kr20Attempts, 5);
    // The three figures are optional and are dereferenced next, so a lacking one must stop the
    // test here.
    ASSERT_TRUE(s.questions[0].discrimination && s.questions[1].discrimination &&
                s.questions[2].discrimination);
    EXPECT_NEAR(*s.questions[0].discrimination, std::sqrt(2.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[1].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);
    EXPECT_NEAR(*s.questions[2].discrimination, 0.5 * std::sqrt(3.0 / 7.0), 1e-12);

    // Choices: [none, 1..5].
    EXPECT_EQ(s.questions[0].choices, (std::array<int, 6>{0, 4, 1, 0, 0, 0}));
    // Q3 was answered 1, 2, 1, 2 and not at all: one at index 0, two at index 1 and two at index
    // 2.
    EXPECT_EQ(s.questions[2].choices, (std::array<int, 6>{1, 2, 2, 0, 0, 0}));

    EXPECT_FALSE(s.questions[0].flagged());
    EXPECT_TRUE(s.questions[1].mostlyWrong) << "two of five right";
    // Hard is not reversed: Q2's discrimination is about .33, so those who got it right did better
    // on the rest.
    EXPECT_FALSE(s.questions[1].reversed);
}

// Two questions over pupils counted by cell: both right, only Q1, only Q2, neither. Q2's
// discrimination is then the phi coefficient (ad - bc) / sqrt((a+b)(c+d)(a+c)(b+d)).
std::vector<Attempt> twoByTwo(int both, int onlyFirst, int onlySecond, int neither)
{
    // Button 1 is right, so {1, 2} is right on the first question only. With two questions the
    // rest of the score for Q2 is just Q1, 0 or 1, which is why its figure comes down to phi.
    std::vector<Attempt> out;
    for (int i = 0; i < both; ++i)
        out.push_back(attemptWith({1, 1}));
    for (int i = 0; i < onlyFirst; ++i)
        out.push_back(attemptWith({1, 2}));
    for (int i = 0; i < onlySecond; ++i)
        out.push_back(attemptWith({2, 1}));
    for (int i = 0; i < neither; ++i)
        out.push_back(attemptWith({2, 2}));
    return out;
}

TEST(Statistics, MarksMedianSpreadAndEfficiencyWorkedByHand)
{
    std::vector<Attempt> attempts = fivePupils();
    // In the order of fivePupils, so the marks fall with the totals 3, 2, 2, 1, 0.
    const int marks[] = {5, 4, 4, 3, 2};
    for (size_t i = 0; i < attempts.size(); ++i)
        attempts[i].mark = marks[i];
    const Summary s = summarise(attempts);
    // Mean 3.6; deviations 1.4, .4, .4, -.6, -1.6: squares 5.2, over n - 1 = 4: 1.3.
    EXPECT_NEAR(*s.meanMark, 3.6, 1e-12);
    // Sorted, the marks are 2, 3, 4, 4, 5, and the middle one is 4.
    EXPECT_EQ(s.medianMark, 4.0);
    EXPECT_NEAR(*s.sdMark, std::sqrt(1.3), 1e-12);
    // The values come unsorted: in order they are 2, 3, 4, 5, and (3 + 4) / 2 = 3.5.
    EXPECT_EQ(median({2, 5, 3, 4}), 3.5) << "an even count: the middle two's mean";
    EXPECT_FALSE(median({}));
    // One value leaves n - 1 = 0 to divide by, so there is no deviation to give.
    EXPECT_FALSE(standardDeviation({4}));

    // Q1: items 1,1,1,1,0 against rests 2,1,1,0,0: sum of xy 4 - 5 * .8 * .8 = .8; sorted the same
    // pairs give .8: efficiency 1. Q3: 1,0,1,0,0 against 2,2,1,1,0: 3 - 5 * .4 * 1.2 = .6;
    // sorted, 0,0,0,1,1 against 0,1,1,2,2: 4 - 2.4 = 1.6: .375. Q2 likewise.
    EXPECT_NEAR(*s.questions[0].efficiency, 1.0, 1e-12);
    EXPECT_NEAR(*s.questions[1].efficiency, 0.375, 1e-12);
    EXPECT_NEAR(*s.questions[2].efficiency, 0.375, 1e-12);
    // An item that everyone got right has no covariance with the rest, sorted or not, so the ratio
    // would be 0 / 0.
    EXPECT_FALSE(reference::discriminativeEfficiency({1, 1, 1}, {0, 1, 2})) << "everyone right";

    // Q1 .53 good, Q2 and Q3 .33 good; five pupils are few.
    EXPECT_EQ(s.questions[0].verdict, Verdict::Good);
    EXPECT_EQ(s.questions[2].verdict, Verdict::Good);
    EXPECT_TRUE(s.fewAttempts);
    // Q1's wrong answers: one pupil chose 2. Q3: two chose 2, one none.
    EXPECT_EQ(s.questions[0].mostChosenWrong, 2);
    EXPECT_EQ(s.questions[2].mostChosenWrong, 2);
}

TEST(Statistics, BandsAsTheFiguresAreShown)
{
    // The limits .30 and .20 apply to the figure rounded to two decimals, so that a verdict never
    // contradicts the number beside it: .295 shows as .30 and is good, .294 shows as .29 and is
    // acceptable, .194 shows as .19 and is weak.
    const struct
    {
        std::optional<double> d;
        // Given apart from the figure, because a negative figure alone is only weak: -.5 becomes
        // CheckKey when this is set.
        bool reversed;
        Verdict verdict;
    } cases[] = {
        {0.45, false, Verdict::Good},       {0.30, false, Verdict::Good},
        {0.295, false, Verdict::Good},      {0.294, false, Verdict::Acceptable},
        {0.20, false, Verdict::Acceptable}, {0.196, false, Verdict::Acceptable},
        {0.194, false, Verdict::Weak},      {-0.5, false, Verdict::Weak},
        {-0.5, true, Verdict::CheckKey},    {std::nullopt, false, Verdict::None},
    };
    for (const auto& c : cases) {
        // -99 only labels the case that has no figure.
        SCOPED_TRACE(c.d ? *c.d : -99);
        EXPECT_EQ(verdictFor(c.d, c.reversed), c.verdict);
    }
    EXPECT_EQ(reliabilityFor(0.83), Reliability::Good);
    // Rounded in the same way: .795 shows as .80, which is good, while .69 stays below the .70
    // that acceptable needs.
    EXPECT_EQ(reliabilityFor(0.795), Reliability::Good);
    EXPECT_EQ(reliabilityFor(0.7), Reliability::Acceptable);
    EXPECT_EQ(reliabilityFor(0.69), Reliability::Low);
    EXPECT_EQ(reliabilityFor(std::nullopt), Reliability::None);
}

TEST(Statistics, OnlyAClearlyNegativeFigureOverEnoughPupilsIsCalledReversed)
{
    // The first case has the strongest figure but too few pupils; the other two have 22 pupils
    // each and differ only in how negative the figure is, about -.09 against -.27. So both the
    // size of the group and the size of the figure decide.
    const struct
    {
        std::vector<Attempt> attempts;
        double phi;
        bool reversed;
    } cases[] = {
        // Q2 right exactly for those who missed Q1: -1, but four pupils are noise.
        {twoByTwo(0, 2, 2, 0), -1.0, false},
        // (25 - 36) / 121 over 22 pupils: negative, but not clearly.
        {twoByTwo(5, 6, 6, 5), -11.0 / 121.0, false},
        // (16 - 49) / 121 over 22 pupils: clearly.
        {twoByTwo(4, 7, 7, 4), -33.0 / 121.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phi);
        const Summary s = summarise(c.attempts);
        ASSERT_TRUE(s.questions[1].discrimination);
        EXPECT_NEAR(*s.questions[1].discrimination, c.phi, 1e-12);
        EXPECT_EQ(s.questions[1].reversed, c.reversed);
        // A negative figure that is not called reversed still lies below .20, hence weak.
        EXPECT_EQ(s.questions[1].verdict, c.reversed ? Verdict::CheckKey : Verdict::Weak);
        // Four pupils are few and 22 are not.
        EXPECT_EQ(s.fewAttempts, c.attempts.size() < 20);
        // Q2 was answered rightly by 2 of 4, 11 of 22 and 11 of 22: exactly half in each case,
        // which must not raise the flag.
        EXPECT_FALSE(s.questions[1].mostlyWrong) << "half right is not most wrong";
    }
}

// Mostly checks the reference functions themselves, since byMatrix below takes its expected
// figures from them. A figure whose formula would divide by zero must come back empty, not as NaN
// or 0.
TEST(Statistics, UndefinedFiguresAreNone)
{
    // Nobody answered wrongly, so the mean score of that group does not exist.
    EXPECT_FALSE(reference::pointBiserial({1, 1, 1}, {1, 2, 3})) << "everyone right";
    EXPECT_FALSE(reference::pointBiserial({1, 0, 1}, {2, 2, 2})) << "scores do not vary";
    EXPECT_FALSE(reference::kr20({{1, 0}})) << "one attempt";
    // The factor k / (k - 1) has a zero divisor when k is 1.
    EXPECT_FALSE(reference::kr20({{1}, {0}})) << "one question";
    // Both totals are 2, so the variance that KR-20 divides by is 0.
    EXPECT_FALSE(reference::kr20({{1, 1}, {1, 1}})) << "totals do not vary";
    // Unlike the figures above, facility is a plain number, and for a question nobody was asked it
    // is 0.
    EXPECT_EQ(facility(0, 0), 0.0);
}

TEST(Statistics, OnlyFinishedAttemptsAndTheirMarksCount)
{
    std::vector<Attempt> attempts = fivePupils();
    attempts[0].mark = 5;
    attempts[1].mark = 4;
    attempts[2].mark = 4;
    // Unfinished: it adds to the count of attempts and to nothing else checked here.
    Attempt left = attemptWith({2, 2});
    left.finished = false;
    attempts.push_back(left);
    // Asked only Q1: counts for Q1, not for KR-20, which needs every question.
    attempts.push_back(attemptWith({1}));
    const Summary s = summarise(attempts);
    // Five pupils, the unfinished attempt and the one asked only Q1 make seven, of which six are
    // finished.
    EXPECT_EQ(s.attempts, 7);
    EXPECT_EQ(s.finished, 6);
    // The array is indexed by the mark itself: marks[5] counts the fives.
    EXPECT_EQ(s.marks[5], 1);
    EXPECT_EQ(s.marks[4], 2);
    ASSERT_TRUE(s.meanMark);
    // (5 + 4 + 4) / 3: the three finished attempts without a mark are not in the divisor.
    EXPECT_NEAR(*s.meanMark, 13.0 / 3.0, 1e-12);
    // The five pupils and the one asked only Q1. The unfinished attempt met Q1 and Q2 too, yet
    // neither count includes it.
    EXPECT_EQ(s.questions[0].asked, 6);
    EXPECT_EQ(s.questions[1].asked, 5);
    // One pupil was asked another set of questions: the totals are not comparable.
    EXPECT_FALSE(s.kr20);
    EXPECT_EQ(s.noKr20, NoKr20::DifferentSets);
    EXPECT_EQ(s.reliability, Reliability::None);
    // Takes away the attempt asked only Q1. The unfinished one stays, so the second summary shows
    // that it does not make the sets differ.
    attempts.pop_back();
    const Summary same = summarise(attempts);
    EXPECT_EQ(same.kr20Attempts, 5) << "the unfinished one is left out";
    EXPECT_NEAR(*same.kr20, 15.0 / 26.0, 1e-12);
    EXPECT_EQ(same.noKr20, NoKr20::None);
    // 15/26 is about .58, below the .70 that acceptable needs.
    EXPECT_EQ(same.reliability, Reliability::Low);
}

TEST(Statistics, ASectionPerTestWithItsOwnFigures)
{
    std::vector<Attempt> attempts;
    for (Attempt a : fivePupils()) {
        a.testSha256 = QString(64, u'a');
        // A day later than the attempts of the other test, which are added after these: the order
        // of the sections must come from the dates, not from the order of the input.
        a.started = a.started.addDays(1);
        attempts.push_back(a);
    }
    for (Attempt a : twoByTwo(0, 2, 2, 0)) {
        a.testSha256 = QString(64, u'b');
        a.questionsFolder = QStringLiteral("/srv/tests/maths");
        attempts.push_back(a);
    }
    Attempt old = attemptWith({1, 1, 1, 1});
    // Put among the five pupils' attempts, so that a test's attempts are not all neighbours and
    // must be gathered by their hash.
    attempts.insert(attempts.begin() + 3, old); // kept before tests were told apart
    const std::vector<Summary> sections = summariseByTest(attempts);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].testSha256, QString(64, u'b')) << "the earliest first";
    EXPECT_EQ(sections[0].folder, QStringLiteral("/srv/tests/maths"));
    EXPECT_EQ(sections[0].questions.size(), 2u);
    EXPECT_NEAR(*sections[0].questions[1].discrimination, -1.0, 1e-12);
    EXPECT_EQ(sections[1].testSha256, QString(64, u'a'));
    EXPECT_EQ(sections[1].attempts, 5);
    EXPECT_NEAR(*sections[1].kr20, 15.0 / 26.0, 1e-12);
    // The earliest start in the section: the helper's own start moved on by one day.
    EXPECT_EQ(sections[1].from, QDateTime(QDate(2024, 9, 3), QTime(8, 0), Qt::UTC));
    // Its start was not moved on either, so the date alone would put it before the section of the
    // five pupils; lacking a hash puts it last.
    EXPECT_TRUE(sections[2].testSha256.isEmpty()) << "the unknown ones last";
    EXPECT_EQ(sections[2].attempts, 1);
    EXPECT_EQ(sections[2].questions.size(), 4u);
    EXPECT_EQ(sections[2].firstQuestion, QStringLiteral("Q1"));
}

TEST(Statistics, PupilsInTheOrderAskedWithTheirCellsAndClasses)
{
    // The minute goes into the start of the attempt. It grows from 1 to 5 down the list, so the
    // order by time is the order of the list.
    auto pupil = [](const char* name, const char* group, std::vector<int> answers, std::optional<int> mark,
                    int minute) {
        Attempt a = attemptWith(answers, {}, minute);
        a.fullName = QString::fromUtf8(name);
        a.pupilClass = QString::fromUtf8(group);
        a.mark = mark;
        return a;
    };
    std::vector<Attempt> attempts = {
        pupil("Яковлев", "10А", {1, 1, 1}, 5, 1),     pupil("Борисова", "", {2, 2, 2}, 2, 2),
        pupil("Волков", "9Б", {2, 1}, 2, 3),          pupil("Аксёнова", "9Б", {1, 2, 1}, 4, 4),
        pupil("Громов", "10А", {1}, std::nullopt, 5),
    };
    attempts[2].asked = 2; // a pupil asked two of the three questions
    // Громов keeps his row among the pupils but is left out of the class figures.
    attempts[4].finished = false;
    // Names typed in the name dialog move no one: the rows go by the accounts.
    attempts[0].pupilName = QStringLiteral("Аксёнова");
    attempts[2].pupilName = QStringLiteral("Петров Вася");
    SummaryOptions byName;
    const Summary s = summarise(attempts, byName);
    auto names = [](const Summary& x) {
        QStringList out;
        for (const PupilRow& r : x.pupils)
            out << r.name;
        return out.join(u' ');
    };
    // Classes go by number, as plain text would put "10А" before "9Б"; within a class the rows go
    // by name. Яковлев stays after Громов although the name typed for him would come first in the
    // alphabet.
    EXPECT_EQ(names(s), QStringLiteral("Аксёнова Волков Громов Яковлев Борисова"))
        << "9Б before 10А, no class last";
    // Волков's answers: 0 is wrong, 1 is right and -1 is a question he was not asked.
    EXPECT_EQ(s.pupils[1].cells, (std::vector<signed char>{0, 1, -1}));
    EXPECT_EQ(s.pupils[3].typed, QStringLiteral("Аксёнова")) << "a classmate's name typed stands aside";
    EXPECT_EQ(s.pupils[0].typed, QString());
    ASSERT_EQ(s.gotTwo.size(), 2u) << "9Б, then no class";
    // Grouped by class in the order of the rows. A typed name that differs from the account's is
    // added in brackets, so the teacher can tell who sat there.
    EXPECT_EQ(s.gotTwo[0], std::pair(QStringLiteral("9Б"),
                                     QStringList{QStringLiteral("Волков (введено имя: Петров Вася)")}));
    EXPECT_EQ(s.gotTwo[1], std::pair(QString(), QStringList{QStringLiteral("Борисова")}));
    // Finished by class: 9Б marks 2 and 4, shares 1/2 and 2/3; 10А one 5; none: one 2.
    ASSERT_EQ(s.classes.size(), 3u);
    EXPECT_EQ(s.classes[0].group, QStringLiteral("9Б"));
    EXPECT_EQ(s.classes[0].finished, 2);
    EXPECT_EQ(s.classes[0].meanMark, 3.0);
    // The mean of the pupils' own shares, about .583, not the class's right answers over all it
    // was asked, which would be 3 of 5, or .6.
    EXPECT_NEAR(s.classes[0].meanShareRight, (0.5 + 2.0 / 3.0) / 2, 1e-12);
    EXPECT_EQ(s.classes[1].group, QStringLiteral("10А"));
    EXPECT_EQ(s.classes[1].finished, 1) << "the unfinished attempt does not count";
    EXPECT_TRUE(s.classes[2].group.isEmpty());
    // Only named classes are listed here, though the pupil without one has a line in the class
    // table.
    EXPECT_EQ(s.groups, (QStringList{QStringLiteral("9Б"), QStringLiteral("10А")}));

    SummaryOptions byMark;
    byMark.order = PupilOrder::Mark;
    // Lowest mark first and no mark last. Волков and Борисова both have 2 and keep the order by
    // class and name between them.
    EXPECT_EQ(names(summarise(attempts, byMark)), QStringLiteral("Волков Борисова Аксёнова Яковлев Громов"));
    SummaryOptions byTime;
    byTime.order = PupilOrder::Time;
    EXPECT_EQ(names(summarise(attempts, byTime)), QStringLiteral("Яковлев Борисова Волков Аксёнова Громов"));
    // Both pupils are in 10А.
    EXPECT_TRUE(summarise({attempts[0], attempts[4]}).classes.empty()) << "one class: no table";
}

namespace {

// The figures by their definitions, over a matrix of attempts by questions (-1 not asked):
// what the sparse scores must agree with.
Summary byMatrix(const std::vector<Attempt>& attempts)
{
    // Only the hashes, the asked counts, KR-20 with its number of attempts, and the two item
    // figures are filled in, so a comparison with summarise must keep to those.
    Summary s;
    std::vector<QString> hashes;
    std::vector<std::vector<int>> rows;
    for (const Attempt& a : attempts) {
        if (!a.finished)
            continue;
        // As wide as the questions seen so far, with -1 until this attempt is found to have been
        // asked one.
        std::vector<int> row(hashes.size(), -1);
        for (const AskedQuestion& q : a.questions) {
            auto it = std::find(hashes.begin(), hashes.end(), q.recordHash);
            if (it == hashes.end()) {
                hashes.push_back(q.recordHash);
                // A question seen for the first time adds a column to the earlier rows, and then
                // to the current one, which is not among them yet. This keeps the rows equally
                // wide.
                for (std::vector<int>& r : rows)
                    r.push_back(-1);
                row.push_back(-1);
                // push_back may have moved the hashes and made the iterator invalid, so it is set
                // again to the new last one.
                it = hashes.end() - 1;
                // Grows together with the hashes, so that one index serves both.
                s.questions.emplace_back();
                s.questions.back().recordHash = q.recordHash;
            }
            const size_t j = static_cast<size_t>(it - hashes.begin());
            // A question met again in the same attempt finds 0 or 1 here and is skipped: the first
            // answer stands.
            if (row[j] < 0) {
                row[j] = q.right ? 1 : 0;
                ++s.questions[j].asked;
            }
        }
        rows.push_back(row);
    }
    // KR-20 only when every finished attempt was asked the same questions, over those.
    bool sameSet = true;
    // Each row's pattern of asked and not asked is held against the first row's; a single
    // difference settles it.
    for (const std::vector<int>& row : rows)
        for (size_t j = 0; j < row.size(); ++j)
            sameSet = sameSet && (row[j] < 0) == (rows.front()[j] < 0);
    std::vector<std::vector<int>> complete;
    // The row is a copy, so the matrix keeps its -1 for the item figures below. A column exists
    // only because some finished attempt was asked it, so when the sets are the same nothing is
    // removed and the rows stay equally long.
    for (std::vector<int> row : rows) {
        row.erase(std::remove(row.begin(), row.end(), -1), row.end());
        complete.push_back(row);
    }
    if (sameSet) {
        s.kr20Attempts = static_cast<int>(complete.size());
        s.kr20 = reference::kr20(complete);
    }
    for (size_t j = 0; j < hashes.size(); ++j) {
        std::vector<int> item;
        std::vector<double> rest;
        for (const std::vector<int>& row : rows) {
            if (row[j] < 0)
                continue;
            // The score on the other questions: a question not asked counts as 0, and the item
            // itself is taken off so that it is not correlated with itself. For the row 1, 0, -1,
            // 1 the total is 2, and the rest for the first question is 1.
            int total = 0;
            for (int v : row)
                total += std::max(v, 0);
            item.push_back(row[j]);
            rest.push_back(total - row[j]);
        }
        s.questions[j].discrimination = reference::pointBiserial(item, rest);
        s.questions[j].efficiency = reference::discriminativeEfficiency(item, rest);
    }
    return s;
}

} // namespace

TEST(Statistics, SparseScoresAgreeWithTheMatrixOverManyDistinctQuestions)
{
    // A fixed seed, so a failure comes back with the same attempts on each run.
    std::mt19937 random(11);
    // The generator's numbers are laid down by the standard but the library's distributions are
    // not; the plain remainder keeps the draws the same everywhere.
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
                // The answer is 1 to 3 and the right button 1 or 2, so answering 3 is wrong
                // whatever the key, and no question is left unanswered.
                answers.push_back(1 + pick(3));
                right.push_back(1 + pick(2));
            }
            Attempt a = attemptWith(answers, right);
            for (AskedQuestion& q : a.questions) {
                // A pool as large as the attempt gives everyone the same questions; a huge one
                // gives each attempt a question of its own; otherwise the ids are drawn from a
                // pool that may widen. For the second case it holds 10 + 0 + 20 = 30 ids at first
                // and 10 + 99 + 20 = 129 at the last attempt, so new questions keep turning up. A
                // draw can also repeat an id within one attempt.
                const int id = c.pool == c.perAttempt ? q.seq
                               : c.pool > 100'000     ? i
                                                      : pick(std::min(c.pool, 10 + i / 4 + c.perAttempt));
                q.recordHash = QStringLiteral("h%1").arg(id);
            }
            // Asked twice in one attempt: only the first time counts.
            if (c.perAttempt > 2 && i % 7 == 0)
                a.questions.push_back(a.questions.front());
            // Attempts 5, 18, 31 and so on are unfinished, and both ways of counting must leave
            // them out.
            a.finished = i % 13 != 5;
            attempts.push_back(a);
        }
        const Summary got = summarise(attempts);
        const Summary want = byMatrix(attempts);
        ASSERT_EQ(got.questions.size(), want.questions.size());
        EXPECT_EQ(got.kr20Attempts, want.kr20Attempts);
        // Whether there is a figure must agree as well, and must be settled before either side is
        // dereferenced.
        ASSERT_EQ(got.kr20.has_value(), want.kr20.has_value());
        if (want.kr20) {
            // Wider than the tolerance for the figures worked by hand: hundreds of attempts are
            // summed, and the two sides may round differently.
            EXPECT_NEAR(*got.kr20, *want.kr20, 1e-9);
        }
        // The summary lists the questions in the file's order: matched by their hash.
        for (const QuestionStats& w : want.questions) {
            SCOPED_TRACE(w.recordHash.toStdString());
            const auto g = std::find_if(got.questions.begin(), got.questions.end(),
                                        [&](const QuestionStats& x) { return x.recordHash == w.recordHash; });
            // Stops before the iterator is dereferenced below.
            ASSERT_NE(g, got.questions.end());
            EXPECT_EQ(g->asked, w.asked);
            ASSERT_EQ(g->discrimination.has_value(), w.discrimination.has_value());
            if (w.discrimination) {
                EXPECT_NEAR(*g->discrimination, *w.discrimination, 1e-9);
            }
            ASSERT_EQ(g->efficiency.has_value(), w.efficiency.has_value());
            if (w.efficiency) {
                EXPECT_NEAR(*g->efficiency, *w.efficiency, 1e-9);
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
        // The first number in statm is the size of the whole address space in pages, the same
        // quantity that RLIMIT_AS limits.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (512u << 20);
        const rlimit limit{room, room};
        // A code of its own tells a limit that could not be set from a wrong summary, which gives
        // 1.
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        std::vector<Attempt> attempts;
        for (int i = 0; i < 60'000; ++i) {
            Attempt a = attemptWith({1});
            a.questions[0].recordHash = QString::number(i);
            attempts.push_back(std::move(a));
        }
        const Summary s = summarise(attempts);
        // No two attempts share a question, so the sets differ and KR-20 has no attempts to work
        // on, while each question must still be listed.
        return s.questions.size() == 60'000 && s.kr20Attempts == 0 && s.finished == 60'000 ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "98: out of memory";
}

TEST(Statistics, AQuestionAskedTwiceInOneAttemptCountsOnceByItsFirstAnswer)
{
    // The first pupil met Q1 again as their third question and then answered it wrong.
    Attempt twice = attemptWith({1, 1, 2});
    // The hash makes it the same question. The first line is copied along with it, so the two
    // records agree on the text as well.
    twice.questions[2].recordHash = twice.questions[0].recordHash;
    twice.questions[2].firstLine = twice.questions[0].firstLine;
    const Summary s = summarise({twice, attemptWith({2, 2}), attemptWith({1, 2})});
    ASSERT_EQ(s.questions.size(), 2u) << "one question, however often asked";
    // Counting the repeat would give 4 asked, and a second wrong answer under button 2 in the
    // choices below.
    EXPECT_EQ(s.questions[0].asked, 3) << "once per attempt";
    EXPECT_EQ(s.questions[0].right, 2);
    EXPECT_EQ(s.questions[0].choices, (std::array<int, 6>{0, 2, 1, 0, 0, 0}));
    // Once the repeat is dropped, the three attempts were asked the same two questions, so they
    // remain comparable.
    EXPECT_EQ(s.kr20Attempts, 3);
}
