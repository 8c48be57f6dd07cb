// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/ExamPlan.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Checks how exam options are read from two ini files and how an attempt's questions and answers
// are then picked and arranged. The helpers build numbered records, set the options under test and
// reduce a plan to its record indices, so that tests compare plain vectors. Every generator here
// starts from a fixed seed, so even the statistical test gives the same result on each run. A plan
// holds only positions; the tests hand the record back in to get the arranged one.
std::vector<TQuestionRec> records(int count)
{
    std::vector<TQuestionRec> v;
    for (int k = 1; k <= count; ++k)
        v.push_back(
            question({QStringLiteral("Вопрос %1").arg(k)}, {QStringLiteral("a"), QStringLiteral("b")}, 1));
    return v;
}

// Only these three options are set; the seed and the time limit keep their defaults unless a test
// sets them afterwards.
exam::ExamOptions options(bool questions, bool answers, int draw)
{
    exam::ExamOptions o;
    o.shuffleQuestions = questions;
    o.shuffleAnswers = answers;
    o.draw = draw;
    return o;
}

// The indices count from 0 into the vector given to make(), in the order of asking, so {2, 0}
// means the third record first and then the first.
std::vector<int> order(const exam::AttemptPlan& plan)
{
    std::vector<int> v;
    for (const exam::PlannedQuestion& q : plan.questions())
        v.push_back(q.record);
    return v;
}

} // namespace

// The two files are merged key by key, not file by file: with shuffle=answers in the test's file
// and draw=3 in the installation's, both take effect.
TEST(ExamOptions, TheTestsFileAndTheInstallationsKeysThatWin)
{
    struct Case
    {
        const char* beside;       // the test's options file, empty: none
        const char* installation; // the installation's settings
        // Without this permission seed=42 is dropped silently: no seed and no warning. With it the
        // same file yields 42.
        bool seedAllowed;
        bool questions, answers;
        int draw;
        std::optional<quint64> seed;
        // One warning for each value that can't be used, so shuffle=sideways with draw=-1 gives
        // two. The unknown key judge gives none.
        int warnings;
    };
    // A bad installation value does not fall back to the test's own: draw=many over draw=5 ends as
    // 0 with a warning. The shuffle value is matched without regard to case, as "Questions" shows.
    const Case cases[] = {
        {"", "", true, false, false, 0, std::nullopt, 0},
        {"[exam]\nshuffle=both\ndraw=7\n", "", false, true, true, 7, std::nullopt, 0},
        {"[exam]\nshuffle=both\ndraw=7\n", "[exam]\nshuffle=off\n", false, false, false, 7, std::nullopt, 0},
        {"[exam]\nshuffle=answers\n", "[exam]\ndraw=3\njudge=/run/x\n", false, false, true, 3, std::nullopt,
         0},
        {"[exam]\nshuffle=Questions\n", "", false, true, false, 0, std::nullopt, 0},
        {"[exam]\nshuffle=sideways\ndraw=-1\n", "", false, false, false, 0, std::nullopt, 2},
        {"[exam]\ndraw=5\n", "[exam]\ndraw=many\n", false, false, false, 0, std::nullopt, 1},
        {"[exam]\nseed=42\n", "", false, false, false, 0, std::nullopt, 0},
        {"[exam]\nseed=42\n", "", true, false, false, 0, 42, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // An empty string leaves the file out altogether, so the reader also meets a missing
        // options file. The installation's file is written even when it is empty.
        if (*c.beside)
            folder.write(QStringLiteral("tovi.rec.exam.ini"), c.beside);
        folder.write(QStringLiteral("quiz.ini"), c.installation);
        const exam::ExamOptions o =
            exam::readExamOptions(folder.path() + QStringLiteral("/tovi.rec"),
                                  folder.path() + QStringLiteral("/quiz.ini"), c.seedAllowed);
        SCOPED_TRACE(std::string(c.beside) + " | " + c.installation);
        EXPECT_EQ(o.shuffleQuestions, c.questions);
        EXPECT_EQ(o.shuffleAnswers, c.answers);
        EXPECT_EQ(o.draw, c.draw);
        EXPECT_EQ(o.seed, c.seed);
        EXPECT_EQ(o.warnings.size(), c.warnings) << o.warnings.join(u'\n').toStdString();
    }
}

// Here 0 minutes means no limit. An installation's time=0 lifts the test's 20 minutes without a
// warning, while "soon", -3 and 1441 (one minute over a day) also end as 0 but each with a
// warning.
TEST(ExamOptions, ATimeLimitInMinutesAndHowTheResultsNameTheOptions)
{
    const struct
    {
        const char* beside;
        const char* installation;
        int minutes;
        int warnings;
        // Only options in force are named, in the order shuffle, draw, time, with a space between;
        // with none in force the text is empty.
        const char* described;
    } cases[] = {
        {"[exam]\ntime=20\n", "", 20, 0, "time=20"},
        {"[exam]\ntime=20\nshuffle=both\ndraw=10\n", "[exam]\ntime=5\n", 5, 0, "shuffle=both draw=10 time=5"},
        {"[exam]\ntime=20\n", "[exam]\ntime=0\n", 0, 0, ""},
        {"[exam]\ntime=20\n", "[exam]\ntime=soon\n", 0, 1, ""},
        {"[exam]\ntime=-3\nshuffle=answers\n", "", 0, 1, "shuffle=answers"},
        {"[exam]\ntime=1441\n", "", 0, 1, ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.write(QStringLiteral("tovi.rec.exam.ini"), c.beside);
        folder.write(QStringLiteral("quiz.ini"), c.installation);
        const exam::ExamOptions o = exam::readExamOptions(folder.path() + QStringLiteral("/tovi.rec"),
                                                          folder.path() + QStringLiteral("/quiz.ini"), false);
        SCOPED_TRACE(std::string(c.beside) + " | " + c.installation);
        EXPECT_EQ(o.timeMinutes, c.minutes);
        // Looks at the first character of the expected text: an empty description must go with
        // anyOn() being false.
        EXPECT_EQ(o.anyOn(), *c.described != 0);
        EXPECT_EQ(o.described(), QString::fromLatin1(c.described));
        // Must stop the test on a mismatch, since warnings[0] is read below.
        ASSERT_EQ(o.warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_TRUE(o.warnings[0].endsWith(QStringLiteral("; время не ограничено")))
                << o.warnings[0].toStdString();
        }
    }
}

TEST(ExamPlan, EveryOptionOffIsTheFileAsItStands)
{
    QRandomGenerator random(1);
    const exam::AttemptPlan plan = exam::AttemptPlan::make(records(4), {}, random);
    EXPECT_EQ(order(plan), (std::vector<int>{0, 1, 2, 3}));
    // Place 2 is empty on purpose: with shuffling off the gap has to stay where it is, and the
    // right answer at 3, for the bytes to match.
    const TQuestionRec rec =
        question({QStringLiteral("q")}, {QStringLiteral("a"), QString(), QStringLiteral("c")}, 3);
    const TQuestionRec shown = exam::AttemptPlan::shown(rec, plan.questions()[0]);
    EXPECT_EQ(bytesOf(shown), bytesOf(rec));
    EXPECT_EQ(exam::AttemptPlan::originalAnswer(plan.questions()[0], 2), 2);
}

TEST(ExamPlan, DrawsAndOrdersEachOccurWithoutRepeats)
{
    // Over many seeded attempts, every draw (or order) is met, none far from its share, and no
    // attempt asks a record twice.
    struct Case
    {
        bool shuffleQuestions;
        int records, draw;
        // 4 choose 2, 3 factorial and 3 times 2 all give 6; asking for 5 of 3 leaves a single
        // outcome.
        int outcomes; // the different draws or orders possible
    };
    const Case cases[] = {
        {false, 4, 2, 6}, // 2 of 4, in the file's order
        {true, 3, 0, 6},  // every order of 3
        {true, 3, 2, 6},  // 2 of 3, in either order
        {false, 3, 5, 1}, // more asked for than there are: all, as they stand
    };
    // One generator runs through all the cases, so adding or moving a case changes the draws of
    // those after it.
    QRandomGenerator random(20261222);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records * 100 + c.draw);
        std::map<std::vector<int>, int> seen;
        const int attempts = 600;
        for (int i = 0; i < attempts; ++i) {
            const std::vector<int> asked = order(exam::AttemptPlan::make(
                records(c.records), options(c.shuffleQuestions, false, c.draw), random));
            // A draw of 0 stands for all records, and a larger draw is capped: 5 of 3 gives 3.
            ASSERT_EQ(static_cast<int>(asked.size()), std::min(c.records, c.draw > 0 ? c.draw : c.records));
            ASSERT_EQ(std::set<int>(asked.begin(), asked.end()).size(), asked.size())
                << "a record asked twice";
            if (!c.shuffleQuestions) {
                ASSERT_TRUE(std::is_sorted(asked.begin(), asked.end()));
            }
            ++seen[asked];
        }
        // Fails both when a possible outcome never came up and when one came up that should be
        // impossible.
        ASSERT_EQ(static_cast<int>(seen.size()), c.outcomes);
        // Chi-square against an even share, 5 degrees of freedom: 20.5 is its 0.1 % point.
        const double expected = double(attempts) / c.outcomes;
        // With 600 attempts over 6 outcomes 100 are expected of each; one met 120 times adds 20 *
        // 20 / 100 = 4. The case with one outcome always sums to 0.
        double chi = 0;
        for (const auto& [asked, n] : seen)
            chi += (n - expected) * (n - expected) / expected;
        EXPECT_LT(chi, 20.5);
    }
}

TEST(ExamPlan, ShuffledAnswersFillThePlacesFromOneAndNameTheRightOnesPlace)
{
    // Three answers at the record's places 1, 3 and 5, the right one the 5th.
    const TQuestionRec rec =
        question({QStringLiteral("q")},
                 {QStringLiteral("a"), QString(), QStringLiteral("c"), QString(), QStringLiteral("e")}, 5);
    QRandomGenerator random(7);
    std::set<std::vector<QString>> arrangements;
    // Three answers have 6 arrangements, so 200 attempts leave ample room to meet every one.
    for (int i = 0; i < 200; ++i) {
        const exam::AttemptPlan plan = exam::AttemptPlan::make({rec}, options(false, true, 0), random);
        const exam::PlannedQuestion& q = plan.questions()[0];
        const TQuestionRec shown = exam::AttemptPlan::shown(rec, q);
        std::vector<QString> texts;
        for (int place = 0; place < kAnswerCount; ++place)
            texts.push_back(storedText(shown.answer(place)));
        EXPECT_TRUE(texts[3].isEmpty() && texts[4].isEmpty()) << "places 4 and 5 stay empty";
        // Sets compare without order: the first three places must hold exactly the three texts,
        // with none lost or doubled.
        EXPECT_EQ(std::set<QString>(texts.begin(), texts.begin() + 3),
                  (std::set<QString>{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}));
        // These bounds are asserted because RightAnswer is used as an index just below.
        ASSERT_GE(shown.RightAnswer, 1);
        ASSERT_LE(shown.RightAnswer, 3);
        EXPECT_EQ(texts[shown.RightAnswer - 1u], QStringLiteral("e"));
        for (int place = 1; place <= 3; ++place) {
            // Leads from the place shown back to the record's own place, both counted from 1. If
            // "e" is shown at place 1, this gives 5, and rec.answer(4) is "e" again.
            const int own = exam::AttemptPlan::originalAnswer(q, place);
            EXPECT_EQ(storedText(rec.answer(own - 1)), texts[static_cast<size_t>(place - 1)]);
        }
        // A place shown empty has no answer behind it, which is reported as 0.
        EXPECT_EQ(exam::AttemptPlan::originalAnswer(q, 4), 0);
        EXPECT_EQ(bytesOf(shown).left(284), bytesOf(rec).left(284)) << "the question lines stay";
        arrangements.insert(texts);
    }
    EXPECT_EQ(arrangements.size(), 6u);

    // A right-answer byte outside 1 to 5 is kept, as the window names it today.
    TQuestionRec odd = rec;
    odd.RightAnswer = 9;
    const exam::AttemptPlan plan = exam::AttemptPlan::make({odd}, options(false, true, 0), random);
    EXPECT_EQ(exam::AttemptPlan::shown(odd, plan.questions()[0]).RightAnswer, 9);
}

TEST(ExamPlan, ASeedRepeatsTheRunNotTheAttempt)
{
    exam::ExamOptions o = options(true, true, 3);
    o.seed = 99;
    // Two seed words, 99 and 0, must reproduce what PlanRandom does with o.seed = 99. The
    // temporary array lives until the end of this declaration, long enough for the constructor to
    // read it.
    QRandomGenerator fresh(std::array<quint32, 2>{99, 0}.data(), 2);
    const auto expected = order(exam::AttemptPlan::make(records(8), o, fresh));
    const auto second = order(exam::AttemptPlan::make(records(8), o, fresh));
    // Both are built from the same options, yet the second must continue where the first stopped,
    // so they have to draw from one running generator rather than each seeding its own.
    exam::PlanRandom first(o), next(o);
    EXPECT_EQ(order(exam::AttemptPlan::make(records(8), o, first.get())), expected);
    EXPECT_EQ(order(exam::AttemptPlan::make(records(8), o, next.get())), second)
        << "the next attempt goes on";
    // Without this difference, the check on the second attempt could not tell going on from
    // starting again.
    EXPECT_NE(expected, second);
}
