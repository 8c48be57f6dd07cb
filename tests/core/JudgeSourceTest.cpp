// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window's client of the judge: a judge restarted between two presses is reconnected to
// within the press, and an idle window learns that its attempt has ended.
#include "core/judge/JudgeSource.h"
#include "core/runtime/Failures.h"
#include "support/JudgeProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace judge;

TEST(JudgeSource, AJudgeRestartedBetweenTwoPressesIsReconnectedToWithinThePress)
{
    JudgeProcess judge(numberedQuestions(4, 2));
    JudgeSource source(judge.socket());
    source.open();
    TQuestionRec shown;
    ASSERT_TRUE(source.questionFollows());
    source.readQuestion(shown);
    EXPECT_TRUE(source.judge(shown, 2).right);
    ASSERT_TRUE(source.questionFollows());
    source.readQuestion(shown);

    judge.killAndStart(); // killed with the second question on screen, and started again
    const exam::Verdict v = source.judge(shown, 1);
    EXPECT_FALSE(v.right);
    EXPECT_EQ(v.rightAnswer, 2);
    ASSERT_TRUE(source.counters().has_value());
    EXPECT_EQ(source.counters()->asked, 2) << "the same attempt, at the same question";
    EXPECT_EQ(source.counters()->right, 1);
    ASSERT_TRUE(source.questionFollows());
    EXPECT_EQ(source.counters()->asked, 3);

    // A judge that stays away: the press fails asking for the teacher, within its 5 s.
    ASSERT_TRUE(judge.stop());
    source.readQuestion(shown);
    QElapsedTimer waited;
    waited.start();
    try {
        source.judge(shown, 2);
        ADD_FAILURE() << "a judge away answered";
    } catch (const Exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), unavailableText());
    }
    EXPECT_LT(waited.elapsed(), 7000);
    judge.start();
}

TEST(JudgeSource, AnIdleWindowLearnsWithinTwoSecondsThatItsAttemptHasEnded)
{
    QTemporaryDir dir;
    const QString clock = dir.filePath(QStringLiteral("clock"));
    auto setClock = [&](qint64 ms) {
        QFile f(clock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(ms));
    };
    setClock(0);
    JudgeProcess judge(numberedQuestions(3, 2), {}, "attempts=0",
                       {QStringLiteral("QUIZ_TEST_CLOCK_FILE=") + clock});
    QFile options(judge.classFolder() + QStringLiteral("/tovi.rec.exam.ini"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[exam]\ntime=1\n");
    options.close();
    JudgeSource source(judge.socket());
    source.open();
    ASSERT_TRUE(source.questionFollows());
    EXPECT_TRUE(source.stillRunning());
    EXPECT_EQ(source.timeLeftMs(), 60'000);
    setClock(60'000);
    QElapsedTimer waited;
    waited.start();
    while (source.stillRunning() && waited.elapsed() < 5000)
        QThread::msleep(100);
    EXPECT_LT(waited.elapsed(), 2000) << "told within two seconds";
    EXPECT_FALSE(source.questionFollows()) << "the end step follows";
    EXPECT_TRUE(source.timeIsUp()) << "told that the time ran out, for «Время вышло.»";
    ASSERT_TRUE(source.totals().has_value());
    EXPECT_EQ(source.totals()->asked, 3);
}
