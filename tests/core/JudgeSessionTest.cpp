// SPDX-License-Identifier: GPL-3.0-or-later
// The judge's steps for one window, against the quiz window's own slot over the same files.
#include "core/exam/Grading.h"
#include "core/judge/Exam.h"
#include "core/judge/StoreKeeper.h"
#include "core/questions/QuestionSlot.h"
#include "core/runtime/Failures.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace judge;

namespace {

// Keeps recorded attempts in a vector, so a test can see what the session handed over and how
// often. The counts of attempts taken and granted stay 0 whatever was recorded, so a positive
// attempts limit can't be reached through it; the tests of the limit use StoreKeeper.
class MemoryKeeper final : public Keeper
{
public:
    void record(const results::Attempt& a) override { attempts.push_back(a); }
    int taken(const QString&, const QString&) override { return 0; }
    int granted(const QString&, const QString&) override { return 0; }
    std::vector<results::Attempt> attempts;
};

// The number is narrowed to a byte, so a value outside 0..255 would wrap. The other fields keep
// their defaults; a Name request needs its name and group set on the returned message.
Message ask(Type type, int number = 0)
{
    Message m;
    m.type = type;
    m.number = static_cast<std::uint8_t>(number);
    return m;
}

// Gives lowercase hex, the form in which the tests compare testSha256.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The code the quiz window's own slot meets opening the file, 0 for none.
int slotOpenCode(const QString& name)
{
    // Each call uses a fresh slot, so one result doesn't depend on an earlier open. Only
    // EInOutError becomes a code; another exception leaves the function and fails the test.
    QuestionSlot slot;
    slot.AttachName(name);
    try {
        slot.OpenExisting();
    } catch (const EInOutError& e) {
        return static_cast<int>(e.code());
    }
    return 0;
}

// Gives each test its own folder and keeper. SetUp sets the questions file's path but puts nothing
// there, so a test calls writeQuestions before a session can open it. Tests that change the
// options do so before constructing the session that uses them.
class JudgeSession : public ::testing::Test
{
protected:
    TempFolder folder;
    MemoryKeeper keeper;
    ExamOptions options;
    Pupil pupil{kNobody, QStringLiteral("nobody"), QStringLiteral("Nobody")};

    void SetUp() override
    {
        options.questionsFile = folder.file(QStringLiteral("tovi.rec"));
        options.host = QStringLiteral("room-7");
        options.recordedBy = QStringLiteral("quiz-judge@room-7");
    }
    void writeQuestions(const QByteArray& bytes) { folder.write(QStringLiteral("tovi.rec"), bytes); }
};

// The right answers are numbers 2, 2 and 1, counted from 1. The records have three, two and one
// answers, so the places left over must come out empty.
QByteArray threeQuestions()
{
    return bytesOf(question({QStringLiteral("Столица"), QStringLiteral("России?")},
                            {QStringLiteral("Киев"), QStringLiteral("Москва"), QStringLiteral("Минск")}, 2)) +
           bytesOf(question({QStringLiteral("2+2")}, {QStringLiteral("3"), QStringLiteral("4")}, 2)) +
           bytesOf(question({QStringLiteral("Последний")}, {QStringLiteral("да")}, 1));
}

} // namespace

// Takes one attempt through a right answer, a wrong answer and a question passed over, then checks
// that the totals told to the window and the attempt handed to the keeper agree.
TEST_F(JudgeSession, PlaysAQuizAsTheWindowDoesAndRecordsItAsTheKernelsAccount)
{
    const QByteArray file = threeQuestions();
    writeQuestions(file);
    ExamSession s(pupil, options, keeper);
    // A default Message is the reply to a successful Open, so this one comparison covers the type,
    // the code and the other compared fields.
    EXPECT_EQ(s.handle(ask(Type::Open)), Message{});
    Message name = ask(Type::Name);
    // The outer spaces are deliberate: the recorded pupilName must come back without them.
    name.name = QStringLiteral("  Иванов Петя ");
    name.group = QStringLiteral("7Б");
    EXPECT_EQ(s.handle(name).code, 0);

    Message q = s.handle(ask(Type::Next));
    ASSERT_EQ(q.type, Type::Question);
    EXPECT_EQ(q.asked, 1);
    EXPECT_EQ(q.texts[0], QByteArray("\xd1\xf2\xee\xeb\xe8\xf6\xe0")); // "Столица", windows-1251
    // Answers follow the question lines from index 4, so answer 2 is texts[5]. The last place,
    // texts[8], is empty because this record has three answers.
    EXPECT_EQ(q.texts[5], QByteArray("\xcc\xee\xf1\xea\xe2\xe0"));     // "Москва"
    EXPECT_EQ(q.texts[8], QByteArray());
    Message v = s.handle(ask(Type::Answer, 2));
    EXPECT_EQ(v.type, Type::Verdict);
    EXPECT_TRUE(v.right);
    EXPECT_EQ(v.number, 2);
    EXPECT_EQ(v.rights, 1);

    q = s.handle(ask(Type::Next));
    EXPECT_EQ(q.asked, 2);
    EXPECT_EQ(q.rights, 1);
    v = s.handle(ask(Type::Answer, 1));
    EXPECT_FALSE(v.right);
    EXPECT_EQ(v.number, 2) << "the right answer's number, only once answered";

    // No Answer is sent for this question. It still counts as asked and is recorded with answer 0,
    // which is why the end shows 3 asked and 1 right.
    EXPECT_EQ(s.handle(ask(Type::Next)).asked, 3); // passed over
    const Message end = s.handle(ask(Type::Next));
    EXPECT_EQ(end.type, Type::End);
    EXPECT_EQ(end.asked, 3);
    EXPECT_EQ(end.rights, 1);
    EXPECT_EQ(end.mark, exam::markFor(1, 3));

    // Reaching the end is what records the attempt; neither Close nor disconnected() has been
    // called here.
    ASSERT_EQ(keeper.attempts.size(), 1u);
    const results::Attempt& a = keeper.attempts[0];
    // The login and full name come from the Pupil given to the session, not from the Name message,
    // whose text is kept apart in pupilName and pupilClass.
    EXPECT_EQ(a.login, QStringLiteral("nobody"));
    EXPECT_EQ(a.fullName, QStringLiteral("Nobody"));
    EXPECT_EQ(a.pupilName, QStringLiteral("Иванов Петя"));
    EXPECT_EQ(a.pupilClass, QStringLiteral("7Б"));
    EXPECT_EQ(a.testSha256, sha256(file));
    EXPECT_EQ(a.recordedBy, QStringLiteral("quiz-judge@room-7"));
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.asked, 3);
    EXPECT_EQ(a.right, 1);
    EXPECT_EQ(a.mark, exam::markFor(1, 3));
    ASSERT_EQ(a.questions.size(), 3u);
    EXPECT_EQ(a.questions[0].answer, 2);
    EXPECT_EQ(a.questions[1].answer, 1);
    EXPECT_EQ(a.questions[2].answer, 0);
    EXPECT_EQ(a.fingerprint, results::sequenceHash(a.questions));

    // The end step resets the counters; the next "Вопрос" begins a new attempt at the end of the file.
    const Message again = s.handle(ask(Type::Next));
    // The file is still open and read to its end, so there is no question to give. With nothing
    // asked the mark is 0.
    EXPECT_EQ(again.type, Type::End);
    EXPECT_EQ(again.asked, 0);
    EXPECT_EQ(again.mark, 0);
}

// Each case runs a fresh session over one state of the file and follows the reply to each Next.
// The Open code is compared with what QuestionSlot gives for the same path, so the two can't drift
// apart unnoticed.
TEST_F(JudgeSession, MeetsTheFailuresTheWindowsOwnSlotMeets)
{
    const QByteArray one = numberedQuestions(1);
    const struct
    {
        const char* what;
        bool write;
        QByteArray bytes;
        QString name;
        // For the short last record, {0, 100, -1} means a whole question, then a read failure,
        // then the end with 2 asked. When Open has failed, each Next gives 103, since no file is
        // open.
        std::vector<int> steps; // per "Вопрос": 0 question, -1 end step, else the code
    } cases[] = {
        {"missing file", false, {}, QStringLiteral("tovi.rec"), {103, 103}},
        {"missing folder", false, {}, QStringLiteral("gone/tovi.rec"), {103}},
        {"empty file", true, {}, QStringLiteral("tovi.rec"), {-1}},
        {"a short last record", true, one + QByteArray(60, 'x'), QStringLiteral("tovi.rec"), {0, 100, -1}},
        {"only a short record", true, one.left(639), QStringLiteral("tovi.rec"), {100, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(QFile::encodeName(folder.file(QStringLiteral("tovi.rec"))).constData());
        // The file left by the case before has just been removed, so a case with write false
        // really meets a missing file.
        if (c.write)
            writeQuestions(c.bytes);
        options.questionsFile = folder.file(c.name);
        MemoryKeeper k;
        ExamSession s(pupil, options, k);
        EXPECT_EQ(s.handle(ask(Type::Open)).code, slotOpenCode(options.questionsFile));
        int asked = 0;
        for (int step : c.steps) {
            const Message m = s.handle(ask(Type::Next));
            // Code 100 is counted along with real questions, because the session takes a short
            // record as asked. Code 103 is not: no record was reached.
            if (step == 0 || step == 100)
                ++asked;
            if (step == 0)
                EXPECT_EQ(m.type, Type::Question);
            else if (step == -1) {
                EXPECT_EQ(m.type, Type::End);
                EXPECT_EQ(m.asked, asked) << "a short record counts as asked, as on the window";
                // Nothing is answered in these cases, so one or two questions asked give the mark
                // 2, while the empty file gives 0.
                EXPECT_EQ(m.mark, asked > 0 ? 2 : 0);
                // This holds for the empty file too: an attempt with nothing asked is still
                // recorded, with no rows.
                ASSERT_EQ(k.attempts.size(), 1u);
                EXPECT_EQ(k.attempts[0].asked, asked);
                EXPECT_EQ(k.attempts[0].questions.size(), static_cast<size_t>(asked))
                    << "a row for every question asked, the short one too (the server checks it)";
            } else {
                EXPECT_EQ(m.type, Type::Status);
                EXPECT_EQ(m.code, step);
            }
        }
        // Close succeeds once after a good Open, even when a read failed in between. A second
        // Close, or one after a failed Open, gives 103.
        EXPECT_EQ(s.handle(ask(Type::Close)).code, c.write ? 0 : 103);
        EXPECT_EQ(s.handle(ask(Type::Close)).code, 103);
    }
}

TEST_F(JudgeSession, AFileTheJudgeMayNotReadOrAWriterHoldsFailsAsOnTheWindow)
{
    writeQuestions(numberedQuestions(2));
    // Others must be able to pass through the folder; otherwise the refusal would come from the
    // folder and not from the file's own mode, set next.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(options.questionsFile).constData(), 0600), 0);
    // The account is changed in a child, so the test process keeps its own rights for the second
    // half. Exit code 90 means the account could not be changed, 91 that one of the two opens did
    // not give 5.
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 90;
        MemoryKeeper k;
        ExamSession s(pupil, options, k);
        const int judged = s.handle(ask(Type::Open)).code;
        return judged == 5 && slotOpenCode(options.questionsFile) == 5 ? 0 : 91;
    });
    EXPECT_EQ(code, 0);

    // The lock is held by another process because a process's own POSIX record locks don't
    // conflict with each other. The file is opened for writing since lockf needs a writable
    // descriptor to lock.
    WaitingChild writer([&] {
        const int fd = ::open(QFile::encodeName(options.questionsFile).constData(), O_RDWR);
        return fd >= 0 && ::lockf(fd, F_TLOCK, 0) == 0;
    });
    // Both opens below must come after the child has its lock, or they could succeed.
    ASSERT_TRUE(writer.ready());
    ExamSession s(pupil, options, keeper);
    EXPECT_EQ(s.handle(ask(Type::Open)).code, 32);
    EXPECT_EQ(slotOpenCode(options.questionsFile), 32);
}

TEST_F(JudgeSession, HideAndShowGoOnWithTheAttemptOverTheFileItBeganWith)
{
    // The right answer is 3 in this file and 1 in its replacement, so the verdict shows which file
    // the session judges by.
    const QByteArray first = numberedQuestions(2, 3);
    writeQuestions(first);
    ExamSession s(pupil, options, keeper);
    s.handle(ask(Type::Open));
    EXPECT_EQ(s.handle(ask(Type::Next)).asked, 1);
    EXPECT_TRUE(s.handle(ask(Type::Answer, 3)).right);
    EXPECT_EQ(s.handle(ask(Type::Close)).code, 0);

    writeQuestions(numberedQuestions(5, 1)); // the teacher replaces the test meanwhile
    EXPECT_EQ(s.handle(ask(Type::Open)).code, 0);
    const Message q = s.handle(ask(Type::Next));
    EXPECT_EQ(q.asked, 2) << "numbering goes on";
    EXPECT_EQ(q.rights, 1);
    EXPECT_TRUE(s.handle(ask(Type::Answer, 3)).right) << "judged by the file the attempt began with";
    // Opening again starts from the first record: one question before the close and both records
    // after it make 3 asked, though the file holds two.
    s.handle(ask(Type::Next));
    const Message end = s.handle(ask(Type::Next));
    EXPECT_EQ(end.type, Type::End);
    EXPECT_EQ(end.asked, 3);
    ASSERT_EQ(keeper.attempts.size(), 1u);
    EXPECT_EQ(keeper.attempts[0].testSha256, sha256(first));

    // The next attempt, after a show, is over the new file.
    s.handle(ask(Type::Close));
    s.handle(ask(Type::Open));
    s.handle(ask(Type::Next));
    // Answer 1 is right only in the replacement, so this shows that the new attempt took it up.
    EXPECT_TRUE(s.handle(ask(Type::Answer, 1)).right);
}

// A refused request must leave the session as it was, so each refusal is followed by steps that
// still work.
TEST_F(JudgeSession, RefusesWhatNoWindowCouldSendAndRecordsALostWindowUnfinished)
{
    QByteArray file = numberedQuestions(2, 1);
    // Clearing this single byte empties the answer while the record keeps its length, so the file
    // still reads as two whole records.
    file[355] = 0; // the second answer of the first question is empty: its button is disabled
    writeQuestions(file);
    ExamSession s(pupil, options, keeper);
    EXPECT_EQ(s.handle(ask(Type::Answer, 1)).fault, Fault::Sequence) << "no question yet";
    s.handle(ask(Type::Open));
    EXPECT_EQ(s.handle(ask(Type::Open)).fault, Fault::Sequence) << "already open";
    s.handle(ask(Type::Next));
    EXPECT_EQ(s.handle(ask(Type::Answer, 2)).fault, Fault::Sequence) << "an empty answer";
    // The refused empty answer did not use up the question: it can still be answered, once.
    EXPECT_TRUE(s.handle(ask(Type::Answer, 1)).right);
    EXPECT_EQ(s.handle(ask(Type::Answer, 1)).fault, Fault::Sequence) << "answered already";
    // Status is a type the judge replies with, so it is refused as a request.
    EXPECT_EQ(s.handle(ask(Type::Status)).fault, Fault::Sequence);
    // The second question is left unanswered, so the lost attempt has 2 asked and 1 right.
    s.handle(ask(Type::Next));

    s.disconnected();
    ASSERT_EQ(keeper.attempts.size(), 1u);
    const results::Attempt& a = keeper.attempts[0];
    EXPECT_FALSE(a.finished);
    // An unfinished attempt has no mark at all, which is different from a mark of 0.
    EXPECT_FALSE(a.mark.has_value());
    EXPECT_EQ(a.asked, 2);
    EXPECT_EQ(a.right, 1);
    s.disconnected();
    EXPECT_EQ(keeper.attempts.size(), 1u) << "recorded once";
}

// Every play uses a new session, so the count can come only from the store. Attempts are counted
// by login and by the hash of the file's bytes.
TEST_F(JudgeSession, TheAttemptsLimitCountsFinishedAndUnfinishedAttemptsOnTheSameTest)
{
    writeQuestions(numberedQuestions(1));
    StoreKeeper store(folder.file(QStringLiteral("judge.sqlite")));
    options.attemptsLimit = 2;
    // Plays the one-question test and returns the reply to the first Next. With finish, the second
    // Next reaches the end and records the attempt; without it, disconnected() records it
    // unfinished. After an end or a refusal, disconnected() adds nothing.
    auto play = [&](bool finish) {
        ExamSession s(pupil, options, store);
        s.handle(ask(Type::Open));
        const Message first = s.handle(ask(Type::Next));
        if (first.type == Type::Question && finish)
            s.handle(ask(Type::Next));
        s.disconnected();
        return first;
    };
    EXPECT_EQ(play(true).type, Type::Question);
    EXPECT_EQ(play(false).type, Type::Question);
    const Message refused = play(true);
    EXPECT_EQ(refused.type, Type::Refused);
    EXPECT_EQ(refused.notice, attemptsUsedUpText());
    // The refused third try left no attempt behind, so a refusal doesn't use up anything.
    EXPECT_EQ(store.store().keptCount(), 2);

    const QString test = sha256(numberedQuestions(1));
    // The limit of 2 plus one granted makes 3 attempts: the next play is the third and the one
    // after it is refused.
    store.store().grant(QStringLiteral("nobody"), test);
    EXPECT_EQ(play(true).type, Type::Question) << "one more, granted";
    EXPECT_EQ(play(true).type, Type::Refused);

    Pupil other = pupil;
    other.login = QStringLiteral("pupil2");
    ExamSession s(other, options, store);
    s.handle(ask(Type::Open));
    EXPECT_EQ(s.handle(ask(Type::Next)).type, Type::Question) << "another login has attempts of its own";

    // Other bytes give another hash, so the count for this login begins again at 0.
    writeQuestions(numberedQuestions(2));
    EXPECT_EQ(play(true).type, Type::Question) << "another test";

    // What the judge kept reads back with its fingerprint and recorder.
    const std::vector<results::Attempt> kept = store.store().kept();
    // Two plays at first, the granted one and the one on the other test. The refusals add nothing,
    // and the pupil2 session is still running, so its attempt isn't recorded yet.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].testSha256, test);
    EXPECT_EQ(kept[0].recordedBy, QStringLiteral("quiz-judge@room-7"));
    EXPECT_FALSE(kept[1].finished);
}

TEST_F(JudgeSession, ATeacherGrantsOneMoreAttemptWithQuizResults)
{
    writeQuestions(numberedQuestions(1));
    const QString db = folder.file(QStringLiteral("judge.sqlite"));
    options.attemptsLimit = 1;
    // The store is opened and closed within each call, so the database isn't held while the tool
    // writes to it, and the next call has to read the grant from disk. Leaving after the first
    // question still uses up an attempt.
    auto firstStep = [&] {
        StoreKeeper store(db);
        ExamSession s(pupil, options, store);
        s.handle(ask(Type::Open));
        const Type t = s.handle(ask(Type::Next)).type;
        s.disconnected();
        return t;
    };
    EXPECT_EQ(firstStep(), Type::Question);
    EXPECT_EQ(firstStep(), Type::Refused);

    auto grant = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL), QStringList{QStringLiteral("grant")} + args);
        p.waitForFinished(10000);
        // Standard output and standard error are joined, so the exact comparison below also shows
        // that nothing went to standard error.
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(grant({QStringLiteral("nobody"), QStringLiteral("--questions"), options.questionsFile,
                     QStringLiteral("--database"), db},
                    &out),
              0);
    // The count is 1, not 2, because the refused try was not recorded. One attempt taken against 1
    // allowed plus 1 granted leaves room for exactly one more.
    EXPECT_EQ(out, QStringLiteral("nobody: попыток на этом тесте 1, дано сверх предела 1\n"));
    EXPECT_EQ(firstStep(), Type::Question);
    EXPECT_EQ(firstStep(), Type::Refused);

    // Exit code 2 is for a command line without a login; 1, below, is for a database that isn't
    // there.
    EXPECT_EQ(grant({QStringLiteral("--database"), db}), 2) << "no login";
    EXPECT_EQ(grant({QStringLiteral("nobody"), QStringLiteral("--questions"), options.questionsFile,
                     QStringLiteral("--database"), folder.file(QStringLiteral("none.sqlite"))},
                    &out),
              1);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.sqlite")))) << "no store is made by a grant";
}

// The window sees answers by the place they are shown at, while the attempt must keep the record's
// own numbers. The test finds the answers by their text, so it can check both numberings under any
// shuffle.
TEST_F(JudgeSession, DrawsAndShufflesItselfAndRecordsTheRecordsOwnNumbers)
{
    // Four records, each with its answers "r<k>" (right, the record's 3rd) and three others.
    QByteArray file;
    for (int k = 1; k <= 4; ++k)
        file += bytesOf(question(
            {QStringLiteral("Q%1").arg(k)},
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("r%1").arg(k), QStringLiteral("d")},
            3));
    writeQuestions(file);
    // This file's draw gives way to the 3 in quiz.ini, but its shuffle still applies because
    // quiz.ini doesn't set that key.
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\nshuffle=both\ndraw=9\nseed=3\n");
    folder.write(QStringLiteral("quiz.ini"), "[exam]\ndraw=3\n"); // the installation's key wins
    options.settingsFile = folder.file(QStringLiteral("quiz.ini"));
    ExamSession s(pupil, options, keeper);

    // The texts as the window is sent them: answers in places 1..4, place 5 empty.
    auto placeOf = [](const Message& q, const QByteArray& text) {
        for (int i = 0; i < kAnswerCount; ++i)
            if (q.texts[static_cast<size_t>(kQuestionLineCount + i)] == text)
                return i + 1;
        return 0;
    };
    std::set<std::vector<QByteArray>> seen;
    for (int attempt = 0; attempt < 8; ++attempt) {
        s.handle(ask(Type::Open));
        std::vector<QByteArray> firstLines;
        for (int k = 0; k < 3; ++k) {
            const Message q = s.handle(ask(Type::Next));
            ASSERT_EQ(q.type, Type::Question);
            EXPECT_EQ(q.texts[kQuestionLineCount + 4], QByteArray());
            firstLines.push_back(q.texts[0]);
            // The first line "Q2" leads to the right answer "r2", wherever the shuffle put it.
            const QByteArray right = "r" + q.texts[0].mid(1);
            const int place = placeOf(q, right);
            ASSERT_NE(place, 0);
            if (k == 1) {
                // Answer "d" is the record's 4th, so this press must be recorded as 4 whatever
                // place it was shown at.
                const int wrong = placeOf(q, "d");
                const Message v = s.handle(ask(Type::Answer, wrong));
                EXPECT_FALSE(v.right);
                EXPECT_EQ(v.number, place) << "the place the right answer was shown at";
            } else {
                EXPECT_TRUE(s.handle(ask(Type::Answer, place)).right);
            }
        }
        const Message end = s.handle(ask(Type::Next));
        EXPECT_EQ(end.type, Type::End);
        EXPECT_EQ(end.asked, 3);
        EXPECT_EQ(end.rights, 2);
        EXPECT_EQ(end.mark, exam::markFor(2, 3));
        s.handle(ask(Type::Close));
        EXPECT_EQ(std::set<QByteArray>(firstLines.begin(), firstLines.end()).size(), 3u)
            << "a record asked twice";
        seen.insert(firstLines);

        const results::Attempt& a = keeper.attempts.back();
        ASSERT_EQ(a.questions.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const results::AskedQuestion& q = a.questions[k];
            EXPECT_EQ(QStringLiteral("Q%1").arg(q.recordNo).toLatin1(), firstLines[k]);
            // Record numbers count from 1, so record 2 begins kRecordSize bytes into the file. The
            // hash is taken over the record as it stands in the file, before any shuffling of its
            // answers.
            EXPECT_EQ(q.recordHash,
                      results::recordHash(file.mid((q.recordNo - 1) * kRecordSize, kRecordSize)));
            EXPECT_EQ(q.rightAnswer, 3);
            EXPECT_EQ(q.answer, k == 1 ? 4 : 3) << "the record's own number of the answer pressed";
        }
    }
    // Three of four records in order can be drawn in 4 * 3 * 2 = 24 ways. More than three
    // different ones in eight attempts are required, so chance repeats are allowed.
    EXPECT_GT(seen.size(), 3u) << "attempts draw and order afresh";
}

TEST_F(JudgeSession, AShuffledAttemptKeepsItsPlanAcrossAReshow)
{
    writeQuestions(numberedQuestions(5, 1));
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\nshuffle=questions\nseed=8\n");
    ExamSession s(pupil, options, keeper);
    s.handle(ask(Type::Open));
    std::vector<QByteArray> before;
    for (int k = 0; k < 2; ++k) {
        before.push_back(s.handle(ask(Type::Next)).texts[0]);
        s.handle(ask(Type::Answer, 1));
    }
    s.handle(ask(Type::Close));
    s.handle(ask(Type::Open));
    for (int k = 0; k < 2; ++k) {
        const Message q = s.handle(ask(Type::Next));
        // The count runs on to 3 and 4 while the plan starts over, so these are the first two
        // questions again. A plan made anew on opening could put others here.
        EXPECT_EQ(q.asked, 3 + k);
        EXPECT_EQ(q.texts[0], before[static_cast<size_t>(k)]) << "the same order, from its start";
        s.handle(ask(Type::Answer, 1));
    }
}

// Both sessions share one AttemptClocks, which is how the second learns of the end set for the
// first. The manual clock moves only when told, so the times can be compared exactly.
TEST_F(JudgeSession, TheTimeLimitIsTheJudgesAndAWindowBackAgainGetsNoTimeBack)
{
    writeQuestions(numberedQuestions(5, 1));
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ndraw=3\ntime=1\n");
    exam::ManualClock clock;
    AttemptClocks clocks(clock);
    auto timeLeft = [](ExamSession& s) { return s.handle(ask(Type::Clock)).timeLeftMs; };
    {
        ExamSession first(pupil, options, keeper, clocks);
        first.handle(ask(Type::Open));
        ASSERT_EQ(first.handle(ask(Type::Next)).type, Type::Question);
        // The setting time=1 is one minute, given here in milliseconds.
        EXPECT_EQ(timeLeft(first), 60'000u);
        first.handle(ask(Type::Answer, 1));
        clock.advance(20'000);
        first.disconnected(); // the window killed, or the pupil pulling the cable
    }
    ExamSession s(pupil, options, keeper, clocks);
    s.handle(ask(Type::Open));
    ASSERT_EQ(s.handle(ask(Type::Next)).type, Type::Question);
    // The first attempt used 20 000 of its 60 000 ms, so the new session for the same pupil and
    // test gets the remaining 40 000.
    EXPECT_EQ(timeLeft(s), 40'000u) << "the new attempt runs to the old one's end";
    EXPECT_TRUE(s.handle(ask(Type::Answer, 1)).right);
    ASSERT_EQ(s.handle(ask(Type::Next)).type, Type::Question);
    // This brings the clock exactly to the end, which already counts as time up.
    clock.advance(40'000);
    // An answer after the end: the judge has ended the attempt, the unanswered counted wrong.
    const Message end = s.handle(ask(Type::Answer, 1));
    EXPECT_EQ(end.type, Type::End);
    // The draw is 3, so the third question counts as asked though it was never shown. Only the
    // answer given before the end counts: 1 of 3 right, mark 2.
    EXPECT_EQ(end.asked, 3);
    EXPECT_EQ(end.rights, 1);
    EXPECT_EQ(end.mark, 2);
    ASSERT_EQ(keeper.attempts.size(), 2u);
    EXPECT_FALSE(keeper.attempts[0].finished);
    const results::Attempt& timed = keeper.attempts[1];
    EXPECT_TRUE(timed.finished);
    EXPECT_TRUE(timed.endedByTime);
    EXPECT_EQ(timed.examOptions, QStringLiteral("draw=3 time=1"));
    EXPECT_EQ(timed.asked, 3);
    EXPECT_EQ(timed.right, 1);
    // The question shown but not answered in time and the one not reached both have rows with
    // answer 0, each with a record number of its own.
    ASSERT_EQ(timed.questions.size(), 3u) << "every question asked has its row";
    EXPECT_EQ(timed.questions[1].answer, 0);
    EXPECT_EQ(timed.questions[2].answer, 0);
    EXPECT_EQ(
        std::set<int>({timed.questions[0].recordNo, timed.questions[1].recordNo, timed.questions[2].recordNo})
            .size(),
        3u);

    // The next attempt, in the window shown again, has its whole time; at its end the judge ends
    // it on its own, unasked.
    s.handle(ask(Type::Close));
    s.handle(ask(Type::Open));
    ASSERT_EQ(s.handle(ask(Type::Next)).type, Type::Question);
    EXPECT_EQ(timeLeft(s), 60'000u);
    clock.advance(60'000);
    // No request is sent here: the call itself must record the attempt. The window learns of the
    // end from the reply to its next request, which must not record it again.
    s.endIfTimeIsUp();
    ASSERT_EQ(keeper.attempts.size(), 3u);
    EXPECT_TRUE(keeper.attempts[2].endedByTime);
    EXPECT_EQ(keeper.attempts[2].asked, 3);
    EXPECT_EQ(keeper.attempts[2].right, 0);
    const Message told = s.handle(ask(Type::Next));
    EXPECT_EQ(told.type, Type::End);
    EXPECT_EQ(told.asked, 3);
    EXPECT_EQ(keeper.attempts.size(), 3u) << "recorded once";
}
