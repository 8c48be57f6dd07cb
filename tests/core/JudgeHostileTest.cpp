// SPDX-License-Identifier: GPL-3.0-or-later
// The attempt under a pupil who is an adversary and a bad day at school: a client written to the
// protocol by hand, windows and judges killed at any moment, a full disk, things put where the
// test stands. Each case is one that a judge keeping its attempts per connection gave away.
#include "core/judge/AttemptTable.h"
#include "core/results/LocalStore.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/JudgeProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace judge;

namespace {

// `count` questions whose right answer is 2.
QByteArray test(int count)
{
    return numberedQuestions(count, 2);
}

// A pupil's window as a client: the question on screen, and the steps it takes.
struct Pupil
{
    explicit Pupil(const QString& socket) : client(socket) {}
    Message open() { return client.ask(Type::Open); }
    Message close() { return client.ask(Type::Close); }
    Message next()
    {
        // The request names the question on screen, so the answer to one call feeds the next: 0
        // asks for question 1, and 1 then asks for question 2.
        const Message m = client.ask(Type::Next, 0, onScreen);
        // Any reply but a question (the end, a refusal, a failure code) leaves 0, so the next
        // request does not name a question the window no longer shows.
        onScreen = m.type == Type::Question ? m.asked : 0;
        return m;
    }
    Message answer(int place)
    {
        const Message m = client.ask(Type::Answer, place, onScreen);
        // Cleared whatever the reply was, so the Next after an answer goes out with 0.
        onScreen = 0;
        return m;
    }
    Client client;
    // The number of the question shown, 0 for none. close() and open() leave it alone, so a case
    // that plays a fresh window resets it by hand.
    int onScreen = 0;
};

int runningCount(const QString& store)
{
    // Stays -1 when the store cannot be opened or queried, so a failed look is not taken for an
    // empty table.
    int n = -1;
    {
        // The database handle and the query live in this inner block because Qt wants every user
        // of a connection gone before removeDatabase; otherwise it warns that the connection is
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(store);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM running")) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return n;
}

std::vector<results::Attempt> keptIn(const QString& store)
{
    results::LocalStore s(store);
    return s.kept();
}

} // namespace

TEST(JudgeHostile, EachTrickOfAPupilGainsNothing)
{
    const struct
    {
        const char* what;
        // Each case is a void function, so a failed ASSERT leaves that case alone and the loop
        // below goes on to the next one.
        std::function<void()> run;
    } cases[] = {
        {"the window hidden and shown again to farm the verdicts",
         [] {
             JudgeProcess judge(test(5), {}, "attempts=1");
             Pupil p(judge.socket());
             p.open();
             const Message first = p.next();
             ASSERT_EQ(first.asked, 1);
             EXPECT_EQ(p.answer(1).number, 2) << "wrong, and the key is told";
             // Question 1 is spent by the wrong answer above. Each round asks for a question and
             // leaves it unanswered, so all ten must bring question 2.
             for (int round = 0; round < 10; ++round) {
                 p.close();
                 p.open();
                 // A window shown again has no question on it. With the old number kept, the
                 // request would name question 2 as the one on screen.
                 p.onScreen = 0;
                 const Message q = p.next();
                 ASSERT_EQ(q.type, Type::Question);
                 EXPECT_EQ(q.asked, 2) << "never the first question again";
                 EXPECT_NE(q.texts, first.texts);
             }
             // Question 2 is still on screen from the last round, so each turn answers first and
             // then fetches. The last turn fetches nothing, which leaves the End for the call
             // after the loop. Four right answers here and the wrong one before give 4 of 5.
             for (int k = 2; k <= 5; ++k) {
                 EXPECT_TRUE(p.answer(2).right);
                 if (k < 5)
                     p.next();
             }
             const Message end = p.next();
             EXPECT_EQ(end.type, Type::End);
             EXPECT_EQ(end.asked, 5);
             EXPECT_EQ(end.rights, 4);
             EXPECT_EQ(end.mark, 4);
             ASSERT_TRUE(judge.stop());
             const auto kept = keptIn(judge.store());
             ASSERT_EQ(kept.size(), 1u);
             EXPECT_EQ(kept[0].asked, 5);
             EXPECT_EQ(kept[0].mark, 4);
         }},
        {"thousands of passes to wrap the counters",
         [] {
             JudgeProcess judge(test(3), {}, "attempts=1");
             Pupil p(judge.socket());
             p.open();
             int ends = 0, refusals = 0;
             // Nothing is answered; each request merely claims a question on screen. The claims 0,
             // 1, 2 and 3 bring questions 1, 2 and 3 and then the End, which are the 4 replies
             // taken off the 3000 below. The later claims go round the same four numbers and must
             // all be refused.
             for (int i = 0; i < 3000; ++i) {
                 const Message m = p.client.ask(Type::Next, 0, i % 4);
                 ends += m.type == Type::End;
                 refusals += m.type == Type::Refused;
                 EXPECT_NE(m.type, Type::Error);
                 if (m.type == Type::Question) {
                     EXPECT_LE(m.asked, 3);
                 }
             }
             EXPECT_EQ(ends, 1);
             EXPECT_EQ(refusals, 3000 - 4) << "after the only attempt, refused";
             ASSERT_TRUE(judge.stop());
             const auto kept = keptIn(judge.store());
             ASSERT_EQ(kept.size(), 1u);
             EXPECT_EQ(kept[0].asked, 3);
             EXPECT_EQ(kept[0].right, 0);
             EXPECT_EQ(kept[0].mark, 2);
         }},
        {"two windows racing for the only attempt",
         [] {
             JudgeProcess judge(test(3), {}, "attempts=1");
             Pupil a(judge.socket()), b(judge.socket());
             a.open();
             b.open();
             // Both windows have opened the test, but it is the first Next that takes the attempt,
             // so a gets it and b is refused.
             ASSERT_EQ(a.next().type, Type::Question);
             const Message raced = b.next();
             EXPECT_EQ(raced.type, Type::Refused);
             EXPECT_EQ(raced.notice, openElsewhereText());
             a.answer(1); // learning the keys...
             // Asked through the client itself, because b's own onScreen is 0 after its refusal.
             // It names question 1 and the right place, which b could have learnt from a.
             EXPECT_EQ(b.client.ask(Type::Answer, 2, 1).notice, openElsewhereText()) << "...gives b nothing";
             // These two calls bring questions 2 and 3, the second passing over question 2
             // unanswered; the next one ends the attempt. From then on b is refused for another
             // reason: the attempt is used up, no longer open elsewhere.
             a.next();
             a.next();
             EXPECT_EQ(a.next().type, Type::End);
             EXPECT_EQ(b.next().notice, attemptsUsedUpText());
             ASSERT_TRUE(judge.stop());
             EXPECT_EQ(keptIn(judge.store()).size(), 1u);
         }},
        {"a store with no room left",
         [] {
             JudgeProcess judge(test(40), {}, "attempts=1");
             // The first run has made the store; the judge is stopped before its size is taken, so
             // that the limit below is exactly the size the file has at rest.
             ASSERT_TRUE(judge.stop());
             {
                 // The store may not grow by a byte: the write fails as on a full disk.
                 const FileSizeLimit full(static_cast<rlim_t>(QFileInfo(judge.store()).size()));
                 ASSERT_TRUE(full.ok());
                 // Started while the limit stands, because a process takes its resource limits
                 // from the one that starts it. The later start, outside this block, is the one
                 // with room.
                 judge.start();
             }
             Pupil p(judge.socket());
             p.open();
             const Message m = p.next();
             EXPECT_EQ(m.type, Type::Refused);
             EXPECT_EQ(m.notice, nowhereToRecordText());
             EXPECT_EQ(p.next().notice, nowhereToRecordText()) << "no practice attempt either";
             ASSERT_TRUE(judge.stop());
             // The refused attempt must leave no trace, neither running nor kept, or it would
             // count against the single attempt allowed.
             EXPECT_EQ(runningCount(judge.store()), 0);
             EXPECT_TRUE(keptIn(judge.store()).empty());
             judge.start(); // room again
             Pupil back(judge.socket());
             back.open();
             EXPECT_EQ(back.next().asked, 1) << "the only attempt is still there";
         }},
        {"a window killed after two answers",
         [] {
             JudgeProcess judge(test(4), {}, "attempts=1");
             {
                 WaitingChild window([&] {
                     if (!dropToNobody())
                         return false;
                     // On the heap and never deleted, so that the connection outlives this
                     // function. A local Pupil would hang up on return, and the case would test a
                     // window closed in order instead of one killed.
                     static Pupil* p = new Pupil(judge.socket()); // lives until the child is killed
                     p->open();
                     p->next();
                     p->answer(2);
                     p->next();
                     // The child reports ready with one right and one wrong answer given and
                     // question 3 on screen; that is the state in which it is killed.
                     return p->answer(1).type == Type::Verdict && p->next().asked == 3;
                 });
                 ASSERT_TRUE(window.ready());
             }
             // The second window drops to the same account as the first, so the judge sees the
             // same pupil come back. The exit codes from 90 up tell which step failed.
             const int code = runInChild([&] {
                 if (!dropToNobody())
                     return 90;
                 Pupil p(judge.socket());
                 p.open();
                 const Message q = p.next();
                 if (q.asked != 3 || q.rights != 1)
                     return 91;
                 p.answer(2);
                 p.next();
                 p.answer(2);
                 const Message end = p.next();
                 // One right answer from the killed window and two from this one make 3 of 4.
                 if (end.type != Type::End || end.asked != 4 || end.rights != 3)
                     return 92;
                 return p.next().notice == attemptsUsedUpText() ? 0 : 93;
             });
             EXPECT_EQ(code, 0);
             ASSERT_TRUE(judge.stop());
             const auto kept = keptIn(judge.store());
             ASSERT_EQ(kept.size(), 1u) << "the only attempt, spent once";
             EXPECT_TRUE(kept[0].finished);
             EXPECT_EQ(kept[0].login, QStringLiteral("nobody"));
         }},
        {"a FIFO and a link put in place of the test and of its options",
         [] {
             JudgeProcess judge(test(2));
             const QString file = judge.classFolder() + QStringLiteral("/tovi.rec");
             const QString ini = file + QStringLiteral(".exam.ini");
             const QString secret = judge.classFolder() + QStringLiteral("/secret");
             // A copy of a good questions file, so that a refusal of the link comes from its being
             // a link and not from what it leads to.
             QFile::copy(file, secret);
             // A close with no open before it is answered with code 103. Getting that on a new
             // connection shows that the judge still replies and is not stuck on the FIFO, whose
             // opening for reading would by default wait for a writer.
             auto served = [&] {
                 Pupil classmate(judge.socket());
                 return classmate.close().code == 103;
             };
             QFile::remove(file);
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
             Pupil p(judge.socket());
             EXPECT_EQ(p.open().code, 5) << "a FIFO";
             EXPECT_TRUE(served());
             QFile::remove(file);
             ASSERT_TRUE(QFile::link(secret, file));
             EXPECT_EQ(p.open().code, 5) << "a link";
             QFile::remove(file);
             judge.writeQuestions(test(2));
             ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0666), 0);
             // The test is a plain file again, so the open succeeds; trouble with the options
             // shows up at Next.
             ASSERT_EQ(p.open().code, 0);
             EXPECT_EQ(p.next().code, 5) << "a FIFO for the options";
             EXPECT_TRUE(served());
             QFile::remove(ini);
             ASSERT_TRUE(QFile::link(secret, ini));
             EXPECT_EQ(p.next().code, 5) << "a link for the options";
             QFile::remove(ini);
             // The same connection gets its question once the link is gone, so the refusals before
             // it have cost the pupil nothing.
             EXPECT_EQ(p.next().type, Type::Question);
         }},
        {"a connection table full of windows in attempts",
         [] {
             JudgeProcess judge(test(2), {QStringLiteral("--connections"), QStringLiteral("3")});
             std::vector<std::unique_ptr<Pupil>> room;
             for (int i = 0; i < 3; ++i) {
                 room.push_back(std::make_unique<Pupil>(judge.socket()));
                 ASSERT_EQ(room.back()->open().code, 0);
             }
             // One window is in an attempt and the other two merely have the test open; none of
             // the three may be dropped for the newcomer.
             ASSERT_EQ(room[0]->next().type, Type::Question);
             Pupil late(judge.socket());
             EXPECT_TRUE(late.client.hungUp()) << "the newcomer waits for room";
             for (auto& p : room)
                 EXPECT_EQ(p->client.ask(Type::Clock).type, Type::TimeLeft) << "no one in an exam dropped";
             EXPECT_TRUE(room[0]->answer(2).right);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

// A 20-question test with one attempt and 30 minutes: the window, the judge, or both killed after
// answer k. The pupil goes on at k + 1 with the k answers kept, the time left agreeing within 2 s,
// and no second attempt runs.
TEST(JudgeHostile, AKilledWindowOrJudgeCostsThePupilNothing)
{
    enum Kill
    {
        Window,
        Judge,
        Both
    };
    for (Kill kill : {Window, Judge, Both}) {
        for (int k : {1, 10, 19}) {
            // The trace prints the enumerator's number: 0 for the window, 1 for the judge, 2 for
            // both.
            SCOPED_TRACE(testing::Message() << "kill " << kill << " after answer " << k);
            JudgeProcess judge(test(20), {}, "attempts=1");
            QFile options(judge.classFolder() + QStringLiteral("/tovi.rec.exam.ini"));
            ASSERT_TRUE(options.open(QIODevice::WriteOnly));
            options.write("[exam]\ntime=30\n");
            options.close();
            // The child has its own memory, so the time left at its last answer comes back through
            // a pipe.
            int pipe[2];
            ASSERT_EQ(::pipe(pipe), 0);
            std::uint32_t leftBefore = 0;
            QElapsedTimer since;
            {
                WaitingChild window([&] {
                    if (!dropToNobody())
                        return false;
                    static Pupil* p = new Pupil(judge.socket());
                    p->open();
                    std::uint32_t left = 0;
                    for (int i = 1; i <= k; ++i) {
                        p->next();
                        // Odd questions are answered right and even ones wrong, so k answers hold
                        // (k + 1) / 2 right ones: 1, 5 and 10 for k of 1, 10 and 19.
                        left = p->answer(i % 2 ? 2 : 1).timeLeftMs;
                    }
                    return ::write(pipe[1], &left, sizeof left) == sizeof left;
                });
                ASSERT_TRUE(window.ready());
                ASSERT_EQ(::read(pipe[0], &leftBefore, sizeof leftBefore), ssize_t(sizeof leftBefore));
                since.start();
                // For Both the window goes first, so the judge comes up with no client. For Judge
                // alone the window is still alive through the restart, and the store must still
                // hold its one running attempt.
                if (kill == Both)
                    window.end();
                if (kill != Window)
                    judge.killAndStart();
                if (kill == Judge) {
                    ASSERT_EQ(runningCount(judge.store()), 1);
                }
            } // the window killed here, when it was not already
            ::close(pipe[0]);
            ::close(pipe[1]);
            // Taken before the new window starts, so it covers the kill and the restart. The
            // exam's clock runs on through them: with 1790000 ms left and 1500 waited, about
            // 1788500 are expected.
            const qint64 waited = since.elapsed();
            const int code = runInChild([&] {
                if (!dropToNobody())
                    return 90;
                Pupil p(judge.socket());
                p.open();
                const Message q = p.next();
                if (q.type != Type::Question || q.asked != k + 1 || q.rights != (k + 1) / 2)
                    return 91;
                const qint64 expected = qint64(leftBefore) - waited;
                if (std::abs(qint64(q.timeLeftMs) - expected) > 2000)
                    return 92;
                // Question k + 1 is already on screen, so each turn answers before it fetches.
                // With k at 19 there is a single answer and no fetch.
                for (int i = k + 1; i <= 20; ++i) {
                    p.answer(2);
                    if (i < 20)
                        p.next();
                }
                const Message end = p.next();
                if (end.type != Type::End || end.asked != 20)
                    return 93;
                return p.next().notice == attemptsUsedUpText() ? 0 : 94;
            });
            EXPECT_EQ(code, 0);
            ASSERT_TRUE(judge.stop());
            const auto kept = keptIn(judge.store());
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].questions.size(), 20u);
            // The right answers from before the kill plus 20 - k after it: for k = 10 that is 5 +
            // 10 = 15.
            EXPECT_EQ(kept[0].right, (k + 1) / 2 + 20 - k);
        }
    }
}

namespace {

// The judge's peak memory so far, from the kernel.
qint64 peakKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line holds the label, blanks, the number and its unit; what follows the six characters
    // of the label is trimmed and its first word taken.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

// Four connections of one pupil flood the judge for a minute (frames it must answer and never
// read, frames cut short, shows and closes by the thousand) while a classmate takes a test.
TEST(JudgeHostile, AFloodingPupilNeitherGrowsTheJudgeNorHoldsAClassmate)
{
    JudgeProcess judge(test(30));
    const qint64 startKiB = peakKiB(judge.pid());
    // Shared by the four flooding threads and the test's own, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::vector<std::thread> flood;
    // Each thread takes its kind by value, since the loop variable changes under it. The rest is
    // held by reference, so the threads must be joined before these locals go: no ASSERT may
    // return between here and the join, as destroying a running std::thread ends the whole
    // program.
    for (int kind = 0; kind < 4; ++kind)
        flood.emplace_back([&, kind] {
            const QByteArray next = encode([] {
                Message m;
                m.type = Type::Next;
                return m;
            }());
            const QByteArray open = encode([] {
                Message m;
                m.type = Type::Open;
                return m;
            }());
            const QByteArray close = encode([] {
                Message m;
                m.type = Type::Close;
                return m;
            }());
            // A connection that takes no more is given up and a new one made, so the flood lasts
            // until stop is set.
            while (!stop) {
                Client c(judge.socket());
                QByteArray burst;
                for (int i = 0; i < 200; ++i)
                    burst += kind == 0 ? next : kind == 1 ? open + close : kind == 2 ? open + next : close;
                if (kind == 3)
                    burst += QByteArray::fromHex("00003ffc0285") + QByteArray(8000, 'x'); // never finished
                // Written without waiting and never read: the judge stops reading, then drops it.
                while (!stop && c.sendNow(burst))
                    sent += 200;
                // The unfinished frame is left hanging on an open connection until the judge
                // itself hangs up.
                if (kind == 3)
                    while (!stop && !c.hungUp()) {
                    }
            }
        });
    const int code = runInChild(
        [&] {
            if (!dropToNobody())
                return 90;
            Pupil p(judge.socket());
            if (p.open().code != 0)
                return 91;
            // 30 questions at 2 seconds each take 60 seconds, within the 90 allowed to the child.
            // The asked number must rise by one each time, whatever the flood does meanwhile.
            for (int i = 1; i <= 30; ++i) {
                if (p.next().asked != i)
                    return 92;
                if (p.answer(2).type != Type::Verdict)
                    return 93;
                ::usleep(2'000'000); // the pupil thinks: the whole test takes a minute
            }
            return p.next().type == Type::End ? 0 : 94;
        },
        std::chrono::seconds(90));
    // Set after the classmate has finished, so the flood covers the whole test.
    stop = true;
    for (std::thread& t : flood)
        t.join();
    EXPECT_EQ(code, 0) << "the classmate's test was served throughout";
    // More than five bursts of 200 must have gone out, or the test would pass without a flood.
    EXPECT_GT(sent.load(), 1000);
    // Read while the judge still runs, because its entry under /proc goes with the process. The
    // limit below is 64 MiB, counted in KiB.
    const qint64 grown = peakKiB(judge.pid()) - startKiB;
    EXPECT_LT(grown, 64 * 1024) << "grew by " << grown << " KiB";
    ASSERT_TRUE(judge.stop());
    const auto kept = keptIn(judge.store());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].login, QStringLiteral("nobody"));
    EXPECT_EQ(kept[0].right, 30);
}
