// SPDX-License-Identifier: GPL-3.0-or-later
// The judge's steps for its windows, against the quiz window's own slot over the same files, and
// the attempt each account runs there: one pass, one at a time, kept through every fault.
#include "core/exam/Grading.h"
#include "core/judge/AttemptTable.h"
#include "core/judge/Exam.h"
#include "core/judge/StoreKeeper.h"
#include "core/questions/QuestionSlot.h"
#include "core/runtime/Failures.h"
#include "support/ChildProcess.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace judge;

namespace {

// The judge's store in memory; `full` makes every write fail, as a full disk does.
class MemoryKeeper final : public Keeper
{
public:
    // Counts recorded and running attempts together, so one counts from its start. begin() raises
    // the count by one, and finish() moves the attempt from one container to the other without
    // changing it.
    int taken(const QString& login, const QString& sha) override
    {
        int n = 0;
        for (const auto& a : attempts)
            n += a.login == login && a.testSha256 == sha;
        for (const auto& [id, r] : runs)
            n += r.header.login == login && r.header.testSha256 == sha;
        return n;
    }
    // Each matching entry stands for one attempt more than the limit, so the same grant given
    // twice counts as two. The indexes follow the order in which grant() stores its three strings.
    int granted(const QString& login, const QString& sha) override
    {
        return static_cast<int>(std::count_if(grants.begin(), grants.end(), [&](const QStringList& g) {
            return g[0] == login && g[1] == sha;
        }));
    }
    // Checks before it changes anything, as the other writing methods do, so a failed write leaves
    // the store as it was and the caller can try again.
    void grant(const QString& login, const QString& sha, const QString& by) override
    {
        check();
        grants.push_back({login, sha, by});
    }
    void begin(const results::RunningAttempt& a) override
    {
        check();
        runs[a.header.id] = a;
    }
    // Takes the steps judged since the last call and appends them; passing the whole list again
    // would store steps twice. An id that begin() never stored makes at() throw std::out_of_range.
    void judged(const QUuid& id, const std::vector<exam::Judgement>& steps, qint64 seenMs) override
    {
        check();
        auto& r = runs.at(id);
        r.judged.insert(r.judged.end(), steps.begin(), steps.end());
        r.seenMs = seenMs;
    }
    // The attempt carries the id its run was begun under, so it leaves the running ones as it
    // joins the recorded ones. With a full store check() throws first and the run stays.
    void finish(const results::Attempt& a) override
    {
        check();
        runs.erase(a.id);
        attempts.push_back(a);
    }
    // Gives copies in the order of the map's keys, which are ids, so the order says nothing of
    // which attempt began first.
    std::vector<results::RunningAttempt> running() override
    {
        std::vector<results::RunningAttempt> out;
        for (const auto& [id, r] : runs)
            out.push_back(r);
        return out;
    }
    void check() const
    {
        if (full)
            throw Exception(QStringLiteral("database or disk is full"));
    }
    bool full = false;
    std::vector<results::Attempt> attempts;
    std::map<QUuid, results::RunningAttempt> runs;
    std::vector<QStringList> grants; // login, test, granted by
};

// Builds a request as it looks once read from a frame. The casts narrow to 8 and 16 bits, so tests
// keep `number` under 256 and `seq` under 65536; zero stands for a field the type does not use.
Message ask(Type type, int number = 0, int seq = 0)
{
    Message m;
    m.type = type;
    m.number = static_cast<std::uint8_t>(number);
    m.seq = static_cast<std::uint16_t>(seq);
    return m;
}

// Gives 64 lower-case hex digits, the form in which the attempts and grants name their test.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The code the quiz window's own slot meets opening the file, 0 for none.
int slotOpenCode(const QString& name)
{
    QuestionSlot slot;
    // Attaching gives the slot the name and OpenExisting() does the opening, throwing EInOutError
    // with the code the judge's Status is compared with. The slot is local, so it is gone before
    // the caller does anything else with the file.
    slot.AttachName(name);
    try {
        slot.OpenExisting();
    } catch (const EInOutError& e) {
        return static_cast<int>(e.code());
    }
    return 0;
}

// A window as the judge sees it: its connection's session, and the question on its screen.
struct Window
{
    Window(const Pupil& pupil, AttemptTable& table) : session(pupil, table) {}
    Message open() { return session.handle(ask(Type::Open)); }
    Message close() { return session.handle(ask(Type::Close)); }
    // "Вопрос": passes over the question on screen, if one is.
    Message next()
    {
        // Sends the number of the question on screen, which is how the judge knows what is being
        // passed over. A Refused leaves onScreen alone, so the same step can be sent again. After
        // question 1 and a short record (code 100), `last` is 1 and onScreen becomes 2, the number
        // the following step must carry.
        const Message m = session.handle(ask(Type::Next, 0, onScreen));
        if (m.type == Type::Question)
            last = m.asked;
        // A short last record stands after the last question, the one before it still shown.
        if (m.type == Type::Status && m.code == 100)
            onScreen = last + 1;
        else if (m.type != Type::Refused)
            onScreen = m.type == Type::Question ? m.asked : 0;
        return m;
    }
    Message answer(int place)
    {
        // Verdict and End clear the screen; any other reply keeps the question there. That lets a
        // test answer again after a refusal for want of a writable store.
        const Message m = session.handle(ask(Type::Answer, place, onScreen));
        if (m.type == Type::Verdict || m.type == Type::End)
            onScreen = 0;
        return m;
    }
    Message clock() { return session.handle(ask(Type::Clock)); }
    ExamSession session;
    // Zero means no question is shown, and next() then passes nothing over.
    int onScreen = 0;
    int last = 0;
};

// Gives each test a folder, a store in memory and a clock moved by hand. The table is declared
// last and so destroyed first, while the keeper and the clock it works with still exist. A test
// that changes `options` calls restart() afterwards, because the table is given them when it is
// built.
class JudgeSession : public ::testing::Test
{
protected:
    TempFolder folder;
    MemoryKeeper keeper;
    ExamOptions options;
    exam::ManualClock clock;
    // The default pupil has a real account, the one dropToNobody() changes to, so a test in a
    // child process can use the same pupil.
    Pupil pupil{kNobody, QStringLiteral("nobody"), QStringLiteral("Nobody")};
    std::unique_ptr<AttemptTable> table;

    void SetUp() override
    {
        options.questionsFile = folder.file(QStringLiteral("tovi.rec"));
        options.host = QStringLiteral("room-7");
        options.recordedBy = QStringLiteral("quiz-judge@room-7");
        restart();
    }
    // The judge started afresh over the same store (a kill, a restart, a power cut).
    void restart(Keeper* over = nullptr)
    {
        // The old table goes before the new one is built, so two never work over one store. load()
        // then picks up the attempts the store holds as running. A store passed in `over` must
        // outlive the table, which is why tests with a local StoreKeeper reset the table before
        // leaving.
        table.reset();
        table = std::make_unique<AttemptTable>(options, over ? *over : keeper, clock);
        table->load();
    }
    std::unique_ptr<Window> window(const Pupil& p)
    {
        auto w = std::make_unique<Window>(p, *table);
        return w;
    }
    std::unique_ptr<Window> window() { return window(pupil); }
    void writeQuestions(const QByteArray& bytes) { folder.write(QStringLiteral("tovi.rec"), bytes); }
};

// The right answers are 2, 2 and 1. The questions have three, two and one answers, so the
// remaining answer texts of each are empty.
QByteArray threeQuestions()
{
    return bytesOf(question({QStringLiteral("Столица"), QStringLiteral("России?")},
                            {QStringLiteral("Киев"), QStringLiteral("Москва"), QStringLiteral("Минск")}, 2)) +
           bytesOf(question({QStringLiteral("2+2")}, {QStringLiteral("3"), QStringLiteral("4")}, 2)) +
           bytesOf(question({QStringLiteral("Последний")}, {QStringLiteral("да")}, 1));
}

} // namespace

// One quiz from the show to the end step: question 1 answered right, question 2 wrong, question 3
// passed over. That gives 3 asked and 1 right, the figures the End message and the recorded
// attempt must both show.
TEST_F(JudgeSession, PlaysAQuizAsTheWindowDoesAndRecordsItAsTheKernelsAccount)
{
    const QByteArray file = threeQuestions();
    writeQuestions(file);
    auto w = window();
    EXPECT_EQ(w->open(), Message{});
    Message name = ask(Type::Name);
    // The spaces around the name are there to be trimmed: the record below holds it without them.
    // The typed name goes to pupilName, while login and fullName come from the Pupil the window
    // was made with.
    name.name = QStringLiteral("  Иванов Петя ");
    name.group = QStringLiteral("7Б");
    EXPECT_EQ(w->session.handle(name).code, 0);

    Message q = w->next();
    ASSERT_EQ(q.type, Type::Question);
    EXPECT_EQ(q.asked, 1);
    EXPECT_EQ(q.timeLeftMs, kNoTimeLimit);
    EXPECT_EQ(q.texts[0], QByteArray("\xd1\xf2\xee\xeb\xe8\xf6\xe0")); // "Столица", windows-1251
    // The answers follow four question lines, so the second answer is text 5 and the fifth is text
    // 8, which stays empty for a question with three answers.
    EXPECT_EQ(q.texts[5], QByteArray("\xcc\xee\xf1\xea\xe2\xe0"));     // "Москва"
    EXPECT_EQ(q.texts[8], QByteArray());
    Message v = w->answer(2);
    EXPECT_EQ(v.type, Type::Verdict);
    EXPECT_TRUE(v.right);
    EXPECT_EQ(v.number, 2);
    EXPECT_EQ(v.asked, 1);
    EXPECT_EQ(v.rights, 1);

    q = w->next();
    EXPECT_EQ(q.asked, 2);
    EXPECT_EQ(q.rights, 1);
    v = w->answer(1);
    EXPECT_FALSE(v.right);
    EXPECT_EQ(v.number, 2) << "the right answer's number, only once answered";

    EXPECT_EQ(w->next().asked, 3);
    const Message end = w->next(); // passes the last one over
    EXPECT_EQ(end.type, Type::End);
    EXPECT_EQ(end.asked, 3);
    EXPECT_EQ(end.rights, 1);
    EXPECT_EQ(end.mark, exam::markFor(1, 3));
    EXPECT_FALSE(end.byTime);

    ASSERT_EQ(keeper.attempts.size(), 1u);
    EXPECT_TRUE(keeper.runs.empty()) << "no longer running once recorded";
    const results::Attempt& a = keeper.attempts[0];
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
    // A question passed over keeps its row, with 0 in place of an answer, so the rows still match
    // the number asked.
    EXPECT_EQ(a.questions[2].answer, 0);
    EXPECT_EQ(a.questions[2].recordNo, 3);
    EXPECT_EQ(a.questions[0].firstLine, QStringLiteral("Столица"));
    EXPECT_EQ(a.fingerprint, results::sequenceHash(a.questions));

    // After the end step the next "Вопрос" begins a new attempt from its beginning.
    const Message again = w->next();
    ASSERT_EQ(again.type, Type::Question);
    EXPECT_EQ(again.asked, 1);
    EXPECT_EQ(again.rights, 0);
}

// Runs the same file through the judge and through the quiz window's own slot, then plays the
// listed steps. An end step is expected even for an empty file, where nothing was asked and the
// mark is 0 rather than 2.
TEST_F(JudgeSession, MeetsTheFailuresTheWindowsOwnSlotMeets)
{
    const QByteArray one = numberedQuestions(1);
    const struct
    {
        const char* what;
        bool write;
        QByteArray bytes;
        QString name;
        // For {0, 100, -1} the good record raises `asked` to 1 and the short one to 2, so the end
        // step must report 2 asked and two recorded rows.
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
        if (c.write)
            writeQuestions(c.bytes);
        options.questionsFile = folder.file(c.name);
        // Empties the store between cases, so that an attempt recorded in one is not counted in
        // the next; restart() then builds a table over the emptied store.
        keeper = MemoryKeeper();
        restart();
        auto w = window();
        EXPECT_EQ(w->open().code, slotOpenCode(options.questionsFile));
        int asked = 0;
        for (int step : c.steps) {
            const Message m = w->next();
            if (step == 0 || step == 100)
                ++asked;
            if (step == 0)
                EXPECT_EQ(m.type, Type::Question);
            else if (step == -1) {
                EXPECT_EQ(m.type, Type::End);
                EXPECT_EQ(m.asked, asked) << "a short record counts as asked, as on the window";
                EXPECT_EQ(m.mark, asked > 0 ? 2 : 0);
                ASSERT_EQ(keeper.attempts.size(), 1u);
                EXPECT_EQ(keeper.attempts[0].asked, asked);
                EXPECT_EQ(keeper.attempts[0].questions.size(), static_cast<size_t>(asked))
                    << "a row for every question asked, the short one too (the server checks it)";
            } else {
                EXPECT_EQ(m.type, Type::Status);
                EXPECT_EQ(m.code, step);
            }
        }
        // Closing succeeds if the show had opened a file, and gives 103 if it had not. A second
        // close meets 103 in both cases, since by then nothing is open.
        EXPECT_EQ(w->close().code, c.write ? 0 : 103);
        EXPECT_EQ(w->close().code, 103);
    }
}

TEST_F(JudgeSession, AFileTheJudgeMayNotReadOrAWriterHoldsFailsAsOnTheWindow)
{
    writeQuestions(numberedQuestions(2));
    // The folder is opened to all and the file to its owner alone, so the refusal must come from
    // the file and not from the way to it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(options.questionsFile).constData(), 0600), 0);
    // Giving up the account cannot be undone in a process, so a child does it and the test keeps
    // its rights. The child answers 0 when judge and slot both meet code 5, 90 if it could not
    // change account and 91 if a code differs.
    const int code = runInChild([&] {
        if (!dropToNobody())
            return 90;
        auto w = window();
        const int judged = w->open().code;
        return judged == 5 && slotOpenCode(options.questionsFile) == 5 ? 0 : 91;
    });
    EXPECT_EQ(code, 0);

    // The lock is held by another process because POSIX record locks do not conflict within one.
    // F_TLOCK fails at once instead of waiting, and ready() tells that the lock is held before the
    // file is opened here.
    WaitingChild writer([&] {
        const int fd = ::open(QFile::encodeName(options.questionsFile).constData(), O_RDWR);
        return fd >= 0 && ::lockf(fd, F_TLOCK, 0) == 0;
    });
    ASSERT_TRUE(writer.ready());
    EXPECT_EQ(window()->open().code, 32);
    EXPECT_EQ(slotOpenCode(options.questionsFile), 32);
}

// What a pupil may put where the test or its options file stands: the judge neither hangs on it
// nor reads through it, and the classmates are served all the same.
TEST_F(JudgeSession, AFifoOrALinkInPlaceOfTheTestOrItsOptionsIsRefused)
{
    const QString secret = folder.file(QStringLiteral("secret"));
    // The link leads to a proper question file, so following it would open a playable test. A
    // refusal therefore comes from the link and not from what lies behind it.
    folder.write(QStringLiteral("secret"), numberedQuestions(3, 2));
    const QString test = options.questionsFile;
    const QString ini = test + QStringLiteral(".exam.ini");
    const struct
    {
        const char* what;
        std::function<void()> put;
        bool atOpen; // refused at the show, else at the attempt's start
    } cases[] = {
        {"a FIFO for the test", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(test).constData(), 0666), 0); },
         true},
        {"a link for the test", [&] { ASSERT_TRUE(QFile::link(secret, test)); }, true},
        {"a FIFO for the options",
         [&] {
             writeQuestions(numberedQuestions(2));
             ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0666), 0);
         },
         false},
        {"a link for the options",
         [&] {
             writeQuestions(numberedQuestions(2));
             folder.write(QStringLiteral("other.ini"), "[exam]\ndraw=1\n");
             ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("other.ini")), ini));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link removes the link and leaves its target, so the file it led to stays for
        // the rest of the test.
        QFile::remove(test);
        QFile::remove(ini);
        c.put();
        auto w = window();
        if (c.atOpen) {
            EXPECT_EQ(w->open().code, 5);
            continue;
        }
        // The show does not depend on the options file, so it succeeds; the options are read when
        // an attempt starts, and there the FIFO or the link stops it with code 5.
        ASSERT_EQ(w->open().code, 0);
        const Message m = w->next();
        EXPECT_EQ(m.type, Type::Status);
        EXPECT_EQ(m.code, 5);
        EXPECT_EQ(table->size(), 0) << "no attempt begins";
    }
    QFile::remove(test);
    QFile::remove(ini);
    writeQuestions(numberedQuestions(2));
    auto classmate = window(Pupil{1001, QStringLiteral("pupil2"), {}});
    ASSERT_EQ(classmate->open().code, 0);
    EXPECT_EQ(classmate->next().type, Type::Question);
}

// Hiding and showing the window, or a window back on another connection, goes on with the one
// pass: no question judged is asked again, and the counters go on.
TEST_F(JudgeSession, AReshowGoesOnWithTheOnePassOverTheBytesItBeganWith)
{
    const QByteArray first = numberedQuestions(5, 3);
    writeQuestions(first);
    auto w = window();
    w->open();
    EXPECT_EQ(w->next().asked, 1);
    EXPECT_FALSE(w->answer(1).right); // wrong, and now the pupil knows the key is 3
    EXPECT_EQ(w->next().asked, 2);    // shown, not answered
    EXPECT_EQ(w->close().code, 0);

    writeQuestions(numberedQuestions(4, 1)); // the teacher replaces the test meanwhile
    // Three rounds of hiding and showing, with the question still unanswered. If onScreen kept its
    // 2, next() would send it and pass the question over; with 0 the judge shows question 2 again
    // and the counter stays at 2.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(w->open().code, 0);
        w->onScreen = 0; // the show step clears the screen
        const Message q = w->next();
        EXPECT_EQ(q.asked, 2) << "the question shown and not answered, counted once";
        EXPECT_EQ(q.rights, 0);
        w->close();
    }
    w->open();
    w->onScreen = 0;
    w->next();
    // The key is 3 in the first file and 1 in its replacement, so a right verdict for 3 proves
    // which bytes are judged by. With questions 3 to 5 answered the same way that makes 4 right of
    // 5.
    EXPECT_TRUE(w->answer(3).right) << "judged by the bytes the attempt began with";
    for (int k = 3; k <= 5; ++k) {
        EXPECT_EQ(w->next().asked, k);
        w->answer(3);
    }
    const Message end = w->next();
    EXPECT_EQ(end.type, Type::End);
    EXPECT_EQ(end.asked, 5) << "every question once";
    EXPECT_EQ(end.rights, 4);
    ASSERT_EQ(keeper.attempts.size(), 1u);
    EXPECT_EQ(keeper.attempts[0].testSha256, sha256(first));
    EXPECT_EQ(keeper.attempts[0].questions.size(), 5u);

    // The next attempt is over the new test.
    w->next();
    EXPECT_TRUE(w->answer(1).right);
}

// Sends requests straight to the session where Window would fill in the number itself. A request
// out of order is answered with a Sequence fault and leaves the state as it was: the question
// stays on screen and can still be answered.
TEST_F(JudgeSession, RefusesWhatNoWindowCouldSendAndALostWindowCostsNothing)
{
    QByteArray file = numberedQuestions(3, 1);
    file[355] = 0; // the second answer of the first question is empty: its button is disabled
    writeQuestions(file);
    auto w = window();
    EXPECT_EQ(w->session.handle(ask(Type::Answer, 1, 1)).fault, Fault::Sequence) << "not shown";
    w->open();
    EXPECT_EQ(w->open().fault, Fault::Sequence) << "already open";
    EXPECT_EQ(w->session.handle(ask(Type::Answer, 1, 1)).fault, Fault::Sequence) << "no attempt yet";
    w->next();
    EXPECT_EQ(w->session.handle(ask(Type::Answer, 2, 1)).fault, Fault::Sequence) << "an empty answer";
    EXPECT_EQ(w->session.handle(ask(Type::Answer, 1, 2)).fault, Fault::Sequence) << "not the one shown";
    EXPECT_TRUE(w->answer(1).right);
    // Place 4 is a different button from the first press. The reply repeats the earlier verdict
    // and the count stays at 1, so a pupil whose reply was lost can ask again but cannot change
    // the answer.
    const Message again = w->session.handle(ask(Type::Answer, 4, 1));
    EXPECT_EQ(again.type, Type::Verdict) << "answered already: the verdict given stands";
    EXPECT_TRUE(again.right);
    EXPECT_EQ(again.rights, 1);
    EXPECT_EQ(w->session.handle(ask(Type::Status)).fault, Fault::Sequence);
    EXPECT_EQ(w->next().asked, 2);

    w->session.disconnected(); // the window killed
    w.reset();
    EXPECT_TRUE(keeper.attempts.empty()) << "nothing recorded: the attempt waits";
    auto back = window();
    back->open();
    const Message q = back->next();
    EXPECT_EQ(q.asked, 2);
    EXPECT_EQ(q.rights, 1);
}

TEST_F(JudgeSession, TheAttemptsLimitCountsAnAttemptFromItsStartAndOneRunsAtATime)
{
    writeQuestions(numberedQuestions(2));
    options.attemptsLimit = 1;
    // The hold is five minutes of silence by the window that has the attempt. Until then a second
    // connection of the same account is refused.
    options.holdSilenceMs = 300'000;
    restart();
    auto first = window();
    auto second = window();
    first->open();
    second->open();
    ASSERT_EQ(first->next().type, Type::Question);
    const Message raced = second->next();
    EXPECT_EQ(raced.type, Type::Refused);
    EXPECT_EQ(raced.notice, openElsewhereText());
    EXPECT_EQ(second->session.handle(ask(Type::Answer, 1, 1)).notice, openElsewhereText());
    EXPECT_EQ(keeper.runs.size(), 1u);

    // The holder silent for the hold's time: the newcomer takes the attempt over where it stood.
    first->answer(1);
    // Exactly the hold's length is already enough. The newcomer gets question 2 because question 1
    // was answered, and no second attempt is begun, so the limit of one is not touched.
    clock.advance(300'000);
    const Message q = second->next();
    EXPECT_EQ(q.type, Type::Question);
    EXPECT_EQ(q.asked, 2);
    EXPECT_TRUE(first->session.takenOver());
    // The connection that lost the attempt gets a Sequence fault from then on, so two windows
    // cannot move the same attempt.
    EXPECT_EQ(first->next().fault, Fault::Sequence);
    second->next();
    EXPECT_EQ(keeper.attempts.size(), 1u);

    // Spent: refused from here on, on any connection.
    const Message refused = second->next();
    EXPECT_EQ(refused.type, Type::Refused);
    EXPECT_EQ(refused.notice, attemptsUsedUpText());
    EXPECT_EQ(keeper.attempts.size(), 1u);

    auto other = window(Pupil{1001, QStringLiteral("pupil2"), {}});
    other->open();
    EXPECT_EQ(other->next().type, Type::Question) << "another login has attempts of its own";
}

// An empty `test` stands for the test the judge serves now; otherwise it is the fingerprint of the
// test meant.
Message grantOf(const QString& login, const QString& test = QString())
{
    Message m;
    m.type = Type::Grant;
    m.login = login;
    m.test = test;
    return m;
}

// A grant on the judge's socket: taken from a teacher (the kernel's account in the teachers'
// group), refused to a pupil, and the pupil at the limit may then begin again.
TEST_F(JudgeSession, ATeacherGrantsOnTheSocketAndThePupilMayThenBegin)
{
    const QByteArray file = numberedQuestions(1);
    writeQuestions(file);
    options.attemptsLimit = 1;
    restart();
    // Plays the one-question test through and returns the type of the first reply. The second
    // next() passes the question over and ends the attempt, so each call that meets a Question
    // uses one up.
    auto play = [&] {
        auto w = window();
        w->open();
        const Type t = w->next().type;
        if (t == Type::Question)
            w->next();
        return t;
    };
    ASSERT_EQ(play(), Type::Question);
    ASSERT_EQ(play(), Type::Refused);

    const Pupil classmate{1001, QStringLiteral("pupil2"), {}, false};
    Window asPupil(classmate, *table);
    const Message refused = asPupil.session.handle(grantOf(QStringLiteral("nobody")));
    EXPECT_EQ(refused.type, Type::Refused);
    EXPECT_EQ(refused.notice, onlyTeachersGrantText(QStringLiteral("velt-teachers")));
    EXPECT_TRUE(keeper.grants.empty());
    EXPECT_EQ(asPupil.open(), Message{}) << "the pupil's connection goes on as a window's";
    EXPECT_EQ(asPupil.session.handle(grantOf(QStringLiteral("nobody"))).fault, Fault::Sequence)
        << "a shown window takes no teacher's message";
    EXPECT_EQ(play(), Type::Refused);

    const Pupil teacher{1002, QStringLiteral("marina"), {}, true};
    // A connection takes one side with its first accepted message: this one grants and is then
    // refused a show, while the pupil's has shown a window and is then refused a grant with a
    // Sequence fault.
    Window asTeacher(teacher, *table);
    const Message granted = asTeacher.session.handle(grantOf(QStringLiteral("nobody")));
    EXPECT_EQ(granted, Message{}) << "Status 0: the pupil may begin now";
    ASSERT_EQ(keeper.grants.size(), 1u);
    EXPECT_EQ(keeper.grants[0],
              (QStringList{QStringLiteral("nobody"), sha256(file), QStringLiteral("marina")}))
        << "the current test, by its fingerprint, and who granted it";
    EXPECT_EQ(asTeacher.open().fault, Fault::Sequence)
        << "a teacher's connection takes teachers' messages alone";
    // With a limit of 1 and one grant the pupil may take two attempts. This is the second, so the
    // next try is refused again.
    EXPECT_EQ(play(), Type::Question);
    EXPECT_EQ(play(), Type::Refused);

    struct Case
    {
        // The cases run in order over one store, and `grants` is the running total. It starts at 1
        // from the grant above, grows with the first two cases and stays at 3 through the two that
        // are refused.
        const char* what;
        std::function<void()> before;
        Message request;
        Message reply;
        size_t grants; // kept after it
    };
    Message stillAtLimit;
    // Status 1 says the grant was kept but the pupil still may not begin. The pupil in that case
    // has taken 2 attempts with a limit of 1, so one grant allows 2 in all and none is left.
    stillAtLimit.code = 1;
    Message unreadable;
    unreadable.type = Type::Refused;
    unreadable.notice = testUnreadableText(2);
    Message full;
    full.type = Type::Refused;
    full.notice = nowhereToRecordText();
    // A fingerprint of no file here. A request that names it needs no question file, so the last
    // case reaches the full store although the file was removed in the case before.
    const QString other = QString(64, u'e');
    Case cases[] = {
        {"a test named by its fingerprint", [] {}, grantOf(QStringLiteral("pupil2"), other), Message{}, 2},
        {"a pupil over a lowered limit stays at it",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 results::Attempt a;
                 a.login = QStringLiteral("pupil3");
                 a.testSha256 = other;
                 keeper.attempts.push_back(a);
             }
         },
         grantOf(QStringLiteral("pupil3"), other), stillAtLimit, 3},
        {"the current test unreadable", [&] { QFile::remove(options.questionsFile); },
         grantOf(QStringLiteral("nobody")), unreadable, 3},
        {"a store that cannot be written", [&] { keeper.full = true; },
         grantOf(QStringLiteral("nobody"), other), full, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(asTeacher.session.handle(c.request), c.reply);
        EXPECT_EQ(keeper.grants.size(), c.grants);
    }
}

// Runs against the machine's real accounts. An unknown group, an unknown account and an empty
// group name must all give false. Root counts as a teacher whatever the group's members are.
TEST(JudgeTeachers, TheTeachersAreTheGroupsMembersByTheAccountDatabase)
{
    const struct
    {
        uid_t uid;
        const char* group;
        bool member;
    } cases[] = {
        {0, "root", true},          // its primary group
        {kNobody, "nogroup", true}, // Debian's nobody
        {kNobody, "root", false},
        {0, "no-such-group-here", false},
        {4242424, "root", false}, // no such account
        {0, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inGroup(c.uid, QString::fromLatin1(c.group)), c.member) << c.uid << " " << c.group;
    EXPECT_TRUE(pupilOf(0, QStringLiteral("velt-teachers")).teacher) << "root may write the store itself";
    EXPECT_FALSE(pupilOf(kNobody, QStringLiteral("velt-teachers")).teacher);
}

TEST_F(JudgeSession, ATeacherGrantsOneMoreAttemptWithQuizResults)
{
    writeQuestions(numberedQuestions(1));
    const QString db = folder.file(QStringLiteral("judge.sqlite"));
    options.attemptsLimit = 1;
    // Each call is a judge of its own over the same database file: store opened, one attempt
    // tried, all closed. The window goes first, then the table, and the store last, as each uses
    // the next.
    auto play = [&] {
        StoreKeeper store(db);
        restart(&store);
        auto w = window();
        w->open();
        const Type t = w->next().type;
        if (t == Type::Question)
            w->next();
        w.reset();
        table.reset();
        return t;
    };
    EXPECT_EQ(play(), Type::Question);
    EXPECT_EQ(play(), Type::Refused);

    // Runs the real command in a process of its own, so the grant reaches the next play() through
    // the database file alone. Output and errors are joined, so the comparison below also fails on
    // an unexpected error line.
    auto grant = [&](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL), QStringList{QStringLiteral("grant")} + args);
        p.waitForFinished(10000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(grant({QStringLiteral("nobody"), QStringLiteral("--questions"), options.questionsFile,
                     QStringLiteral("--database"), db},
                    &out),
              0);
    EXPECT_EQ(out, QStringLiteral("nobody: попыток на этом тесте 1, дано сверх предела 1\n"));
    EXPECT_EQ(play(), Type::Question);
    EXPECT_EQ(play(), Type::Refused);

    // The exit code is 2 for arguments the command cannot use and 1 when the database it is
    // pointed at does not exist.
    EXPECT_EQ(grant({QStringLiteral("--database"), db}), 2) << "no login";
    EXPECT_EQ(grant({QStringLiteral("two words"), QStringLiteral("--database"), db}), 2)
        << "no account is named so, nor may the judge be asked for one";
    EXPECT_EQ(grant({QStringLiteral("nobody"), QStringLiteral("--questions"), options.questionsFile,
                     QStringLiteral("--database"), folder.file(QStringLiteral("none.sqlite"))},
                    &out),
              1);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.sqlite")))) << "no store is made by a grant";
}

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
    // The file beside the test asks for 9 and the settings for 3. Recorded as "shuffle=both
    // draw=3", the attempt shows that settings win key by key: shuffle, which they do not name,
    // still comes from the test's own file.
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\nshuffle=both\ndraw=9\nseed=3\n");
    folder.write(QStringLiteral("quiz.ini"), "[exam]\ndraw=3\n"); // the installation's key wins
    options.settingsFile = folder.file(QStringLiteral("quiz.ini"));
    restart();
    auto w = window();

    // The texts as the window is sent them: answers in places 1..4, place 5 empty.
    auto placeOf = [](const Message& q, const QByteArray& text) {
        // Finds a text among the five answers sent and gives its place from 1, or 0 if it is not
        // there.
        for (int i = 0; i < kAnswerCount; ++i)
            if (q.texts[static_cast<size_t>(kQuestionLineCount + i)] == text)
                return i + 1;
        return 0;
    };
    std::set<std::vector<QByteArray>> seen;
    for (int attempt = 0; attempt < 8; ++attempt) {
        w->open();
        std::vector<QByteArray> firstLines;
        for (int k = 0; k < 3; ++k) {
            const Message q = w->next();
            ASSERT_EQ(q.type, Type::Question);
            EXPECT_EQ(q.texts[kQuestionLineCount + 4], QByteArray());
            firstLines.push_back(q.texts[0]);
            // The first line names its record, so "Q3" gives "r3", and the right answer can be
            // found wherever the shuffle put it.
            const QByteArray right = "r" + q.texts[0].mid(1);
            const int place = placeOf(q, right);
            ASSERT_NE(place, 0);
            if (k == 1) {
                // "d" is the fourth answer of its record, wherever it is shown. The record must
                // therefore hold 4 for this question and not the place pressed.
                const int wrong = placeOf(q, "d");
                const Message v = w->answer(wrong);
                EXPECT_FALSE(v.right);
                EXPECT_EQ(v.number, place) << "the place the right answer was shown at";
            } else {
                EXPECT_TRUE(w->answer(place).right);
            }
        }
        const Message end = w->next();
        EXPECT_EQ(end.type, Type::End);
        EXPECT_EQ(end.asked, 3);
        EXPECT_EQ(end.rights, 2);
        EXPECT_EQ(end.mark, exam::markFor(2, 3));
        w->close();
        EXPECT_EQ(std::set<QByteArray>(firstLines.begin(), firstLines.end()).size(), 3u)
            << "a record asked twice";
        seen.insert(firstLines);

        const results::Attempt& a = keeper.attempts.back();
        EXPECT_EQ(a.examOptions, QStringLiteral("shuffle=both draw=3"));
        ASSERT_EQ(a.questions.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const results::AskedQuestion& q = a.questions[k];
            EXPECT_EQ(QStringLiteral("Q%1").arg(q.recordNo).toLatin1(), firstLines[k]);
            // Record numbers begin at 1, so the record's bytes start at (recordNo - 1) *
            // kRecordSize. The hash is taken from the file's own bytes, before any shuffling of
            // answers.
            EXPECT_EQ(q.recordHash,
                      results::recordHash(file.mid((q.recordNo - 1) * kRecordSize, kRecordSize)));
            EXPECT_EQ(q.rightAnswer, 3);
            EXPECT_EQ(q.answer, k == 1 ? 4 : 3) << "the record's own number of the answer pressed";
        }
    }
    // Three of four records can be drawn in 24 orders, and eight attempts must show at least four
    // of them. The options file has seed=3, which must not make the attempts alike.
    EXPECT_GT(seen.size(), 3u) << "attempts draw and order afresh";
}

TEST_F(JudgeSession, TheTimeLimitIsTheJudgesAndAWindowBackAgainGetsNoTimeBack)
{
    writeQuestions(numberedQuestions(5, 1));
    // One minute, 60'000 ms, for 3 questions drawn from 5. When time runs out, 3 are counted as
    // asked and not 5.
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ndraw=3\ntime=1\n");
    {
        auto first = window();
        first->open();
        const Message q = first->next();
        ASSERT_EQ(q.type, Type::Question);
        EXPECT_EQ(q.timeLeftMs, 60'000u) << "the time left comes with the question";
        EXPECT_EQ(first->answer(1).timeLeftMs, 60'000u);
        clock.advance(20'000);
        first->session.disconnected(); // the window killed, or the pupil pulling the cable
    }
    auto w = window();
    w->open();
    const Message q = w->next();
    ASSERT_EQ(q.type, Type::Question);
    EXPECT_EQ(q.asked, 2) << "the same attempt goes on";
    EXPECT_EQ(q.timeLeftMs, 40'000u) << "to the same end";
    EXPECT_EQ(w->clock().timeLeftMs, 40'000u);
    EXPECT_EQ(w->clock().attempt, AttemptState::Running);
    // Uses up exactly the 40'000 ms left. The answer then sent would have been right, yet it is
    // not counted: 1 right of 3, with question 2 and the question never shown recorded as answer
    // 0.
    clock.advance(40'000);
    // An answer after the end: the judge has ended the attempt, the unanswered counted wrong.
    const Message end = w->answer(1);
    EXPECT_EQ(end.type, Type::End);
    EXPECT_TRUE(end.byTime);
    EXPECT_EQ(end.asked, 3);
    EXPECT_EQ(end.rights, 1);
    EXPECT_EQ(end.mark, 2);
    ASSERT_EQ(keeper.attempts.size(), 1u);
    const results::Attempt& timed = keeper.attempts[0];
    EXPECT_TRUE(timed.finished);
    EXPECT_TRUE(timed.endedByTime);
    EXPECT_EQ(timed.examOptions, QStringLiteral("draw=3 time=1"));
    EXPECT_EQ(timed.asked, 3);
    EXPECT_EQ(timed.right, 1);
    ASSERT_EQ(timed.questions.size(), 3u) << "every question asked has its row";
    EXPECT_EQ(timed.questions[1].answer, 0);
    EXPECT_EQ(timed.questions[2].answer, 0);

    // The next attempt has its whole time; at its end the judge ends it on its own, unasked, and
    // an idle window learns of it.
    ASSERT_EQ(w->next().type, Type::Question);
    EXPECT_EQ(w->clock().timeLeftMs, 60'000u);
    clock.advance(60'000);
    // sweep() ends attempts whose time is over without a request from a window. The window's next
    // step then gets the End message, and must not record the attempt a second time.
    table->sweep();
    ASSERT_EQ(keeper.attempts.size(), 2u);
    EXPECT_TRUE(keeper.attempts[1].endedByTime);
    EXPECT_EQ(keeper.attempts[1].asked, 3);
    EXPECT_EQ(w->clock().attempt, AttemptState::Ended);
    const Message told = w->next();
    EXPECT_EQ(told.type, Type::End);
    EXPECT_EQ(told.asked, 3);
    EXPECT_EQ(keeper.attempts.size(), 2u) << "recorded once";
}

TEST_F(JudgeSession, AnAttemptNoWindowComesBackToEndsAtItsDeadlineOrAfterTheWait)
{
    writeQuestions(numberedQuestions(4, 1));
    options.resumeMs = 30 * 60'000;
    restart();
    auto a = window();
    a->open();
    a->next();
    a->answer(1);
    a->session.disconnected();
    // One millisecond short of the wait the attempt is kept; at the full 30 minutes the sweep
    // records it. It has no time limit, so it ends unfinished, without a mark and with the one
    // question shown as asked.
    clock.advance(30 * 60'000 - 1);
    table->sweep();
    EXPECT_TRUE(keeper.attempts.empty());
    clock.advance(1);
    table->sweep();
    ASSERT_EQ(keeper.attempts.size(), 1u) << "recorded unfinished after the wait";
    EXPECT_FALSE(keeper.attempts[0].finished);
    EXPECT_FALSE(keeper.attempts[0].mark.has_value());
    EXPECT_EQ(keeper.attempts[0].asked, 1);

    // Written without a restart, as the options beside the test are read when an attempt begins.
    // Ten minutes is shorter than the 30-minute wait, so the deadline is what ends this attempt.
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ntime=10\n");
    auto b = window();
    b->open();
    b->next();
    b->session.disconnected();
    clock.advance(10 * 60'000);
    table->sweep();
    ASSERT_EQ(keeper.attempts.size(), 2u) << "ended at its deadline";
    EXPECT_TRUE(keeper.attempts[1].endedByTime);
    EXPECT_EQ(keeper.attempts[1].asked, 4) << "the questions not shown count as asked and wrong";
    EXPECT_EQ(keeper.attempts[1].mark, 2);
}

// A full or read-only store: the attempt neither begins nor moves on unrecorded, and goes on at
// the same question once the store takes writes again.
TEST_F(JudgeSession, AStoreThatCannotBeWrittenStopsTheAttemptWithoutLosingIt)
{
    writeQuestions(numberedQuestions(3, 1));
    auto w = window();
    w->open();
    // The store is filled at each of the three points that write: the start, a judged step and the
    // end. The window gets the same refusal each time, and repeating the step once there is room
    // gives the normal reply.
    keeper.full = true;
    Message m = w->next();
    EXPECT_EQ(m.type, Type::Refused);
    EXPECT_EQ(m.notice, nowhereToRecordText());
    // The attempt that could not be stored is not kept in the table either, so the next try begins
    // afresh at question 1.
    EXPECT_EQ(table->size(), 0);
    keeper.full = false;
    ASSERT_EQ(w->next().asked, 1);
    keeper.full = true;
    m = w->answer(1);
    EXPECT_EQ(m.type, Type::Refused) << "no verdict without its record";
    EXPECT_EQ(m.notice, nowhereToRecordText());
    EXPECT_EQ(w->next().type, Type::Refused) << "nor a pass over";
    keeper.full = false;
    EXPECT_TRUE(w->answer(1).right) << "the same question, answered again";
    w->next();
    w->answer(1);
    w->next();
    w->answer(1);
    keeper.full = true;
    EXPECT_EQ(w->next().notice, nowhereToRecordText()) << "the end step waits for its record";
    keeper.full = false;
    const Message end = w->next();
    EXPECT_EQ(end.type, Type::End);
    EXPECT_EQ(end.rights, 3);
    EXPECT_EQ(keeper.attempts.size(), 1u);

    // A count of past attempts that fails refuses: uncounted is not unlimited.
    options.attemptsLimit = 1;
    StoreKeeper store(folder.file(QStringLiteral("judge.sqlite")));
    w.reset(); // a window goes before the table it holds attempts of
    restart(&store);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
        db.setDatabaseName(folder.file(QStringLiteral("judge.sqlite")));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE grants")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    auto counted = window();
    counted->open();
    EXPECT_EQ(counted->next().notice, nowhereToRecordText());
    counted.reset();
    table.reset();
}

// A judge killed at any moment and started again over its store: the pupil's next connection goes
// on at the next question with every answer kept, the time left less the time it was down.
TEST_F(JudgeSession, AJudgeKilledAndStartedAgainGoesOnWhereTheAttemptStood)
{
    writeQuestions(numberedQuestions(20, 2));
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ntime=30\n");
    options.attemptsLimit = 1;
    const QString db = folder.file(QStringLiteral("judge.sqlite"));
    // Stopped after the first question, in the middle, and with one question left. The database is
    // removed at the start of a round, since with a limit of 1 the attempt of the round before
    // would bar this one.
    for (int k : {1, 7, 19}) {
        SCOPED_TRACE(k);
        QFile::remove(db);
        auto store = std::make_unique<StoreKeeper>(db);
        restart(store.get());
        auto w = window();
        w->open();
        for (int i = 1; i <= k; ++i) {
            ASSERT_EQ(w->next().asked, i);
            // Odd questions are answered right and even ones wrong, which gives (k + 1) / 2 right
            // in whole numbers: for k = 7 these are questions 1, 3, 5 and 7, so 4.
            w->answer(i % 2 ? 2 : 1);
        }
        clock.advance(5'000);
        // Killed: nothing ends in order; the store is all that is left.
        w.reset();
        table.reset();
        store.reset();
        clock.advance(12'000); // the judge away
        store = std::make_unique<StoreKeeper>(db);
        restart(store.get());
        auto back = window();
        back->open();
        const Message q = back->next();
        ASSERT_EQ(q.type, Type::Question);
        EXPECT_EQ(q.asked, k + 1);
        EXPECT_EQ(q.rights, (k + 1) / 2);
        // The 5 seconds before the stop and the 12 while the judge was away both count, so 17 of
        // the 1800 seconds are gone.
        EXPECT_EQ(q.timeLeftMs, 30u * 60'000 - 17'000);
        for (int i = k + 1; i <= 20; ++i) {
            back->answer(2);
            if (i < 20)
                back->next();
        }
        const Message end = back->next();
        ASSERT_EQ(end.type, Type::End);
        EXPECT_EQ(end.asked, 20);
        // The rest are all answered right, 20 - k of them. For k = 7 that makes 4 + 13 = 17 right
        // of 20.
        EXPECT_EQ(end.rights, (k + 1) / 2 + (20 - k));
        const std::vector<results::Attempt> kept = store->store().kept();
        ASSERT_EQ(kept.size(), 1u) << "one attempt, spent once";
        EXPECT_EQ(kept[0].questions.size(), 20u);
        EXPECT_EQ(kept[0].questions[0].answer, 2);
        auto refused = window();
        refused->open();
        EXPECT_EQ(refused->next().notice, attemptsUsedUpText());
        // Windows are released before the table, and the table before the store, which ends with
        // the round.
        refused.reset();
        back.reset();
        table.reset();
    }
}

// A store the release before this one wrote: its attempts still count and are listed, and it
// takes running attempts from now on.
TEST_F(JudgeSession, AStoreOfTheEarlierSchemaGainsTheRunningAttempts)
{
    writeQuestions(numberedQuestions(2));
    const QString db = folder.file(QStringLiteral("judge.sqlite"));
    options.attemptsLimit = 2;
    {
        StoreKeeper store(db);
        restart(&store);
        auto w = window();
        w->open();
        // Two steps show the two questions and the third ends the attempt, leaving one finished
        // attempt for the older schema to keep.
        w->next();
        w->next();
        w->next();
        ASSERT_EQ(store.store().keptCount(), 1);
        w.reset();
        table.reset();
    }
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v5"));
        old.setDatabaseName(db);
        ASSERT_TRUE(old.open());
        // Takes out the tables for running attempts and the column naming who granted, then sets
        // the version back to 5. The finished attempt stays in the file, so opening it again must
        // upgrade the schema without losing that row.
        for (const char* later :
             {"DROP TABLE running_steps", "DROP TABLE running", "DROP TABLE running_tests",
              "ALTER TABLE grants DROP COLUMN granted_by", "PRAGMA user_version = 5"})
            ASSERT_TRUE(QSqlQuery(old).exec(QString::fromLatin1(later))) << later;
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v5"));
    StoreKeeper store(db);
    EXPECT_EQ(store.store().schemaVersion(), results::LocalStore::kSchemaVersion);
    restart(&store);
    auto w = window();
    w->open();
    ASSERT_EQ(w->next().type, Type::Question) << "the second of two";
    w->answer(1);
    w.reset();
    table.reset();
    // Restarts with the second attempt at question 2. Resuming it proves that the upgraded store
    // keeps running attempts, and as it is still the second of two, the limit is reached when it
    // ends.
    restart(&store);
    auto third = window();
    third->open();
    EXPECT_EQ(third->next().asked, 2) << "the running one resumes";
    third->next();
    EXPECT_EQ(third->next().notice, attemptsUsedUpText()) << "the old attempt counts";
    EXPECT_EQ(store.store().keptCount(), 2);
    third.reset();
    table.reset();
}

// Near the memory its unit may use, the judge takes no new attempt, and serves the running ones.
TEST_F(JudgeSession, NearItsMemoryLimitTheJudgeRefusesNewAttemptsAndServesTheRunningOnes)
{
    writeQuestions(numberedQuestions(3, 1));
    QFile self(QStringLiteral("/proc/self/cgroup"));
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    QString group;
    // The cgroup v2 line has the form "0::/path". Dropping its first three characters leaves the
    // path with its leading slash, which is then joined to the test's own folder in place of the
    // real root.
    for (const QByteArray& line : self.readAll().split('\n'))
        if (line.startsWith("0::"))
            group = QString::fromUtf8(line.mid(3)).trimmed();
    ASSERT_FALSE(group.isEmpty()) << "a cgroup v2 line in /proc/self/cgroup";
    const QString cgroup = folder.file(QStringLiteral("cgroup")) + group;
    ASSERT_TRUE(QDir().mkpath(cgroup));
    // Writes a limit of 1000 and the given usage. The files close at the end of the call, so their
    // contents are on disk before the judge reads them.
    auto use = [&](const char* current) {
        QFile max(cgroup + QStringLiteral("/memory.max")), now(cgroup + QStringLiteral("/memory.current"));
        ASSERT_TRUE(max.open(QIODevice::WriteOnly) && now.open(QIODevice::WriteOnly));
        max.write("1000\n");
        now.write(current);
    };
    options.cgroupRoot = folder.file(QStringLiteral("cgroup"));
    restart();
    use("700\n");
    auto running = window();
    running->open();
    ASSERT_EQ(running->next().type, Type::Question);
    // New attempts are accepted at 700 of 1000 and refused at 760. The attempt begun before is
    // still judged and moves on at the higher figure.
    use("760\n");
    auto late = window(Pupil{1001, QStringLiteral("pupil2"), {}});
    late->open();
    const Message refused = late->next();
    EXPECT_EQ(refused.type, Type::Refused);
    EXPECT_EQ(refused.notice, overloadedText());
    EXPECT_TRUE(running->answer(1).right) << "the running attempt goes on";
    EXPECT_EQ(running->next().asked, 2);
}

// A store that is not a database is set aside whole, named where the teachers look, and a new
// one begun: never written over.
TEST_F(JudgeSession, ADamagedStoreIsSetAsideAndANewOneBegun)
{
    writeQuestions(numberedQuestions(1));
    const QString db = folder.file(QStringLiteral("judge.sqlite"));
    const QByteArray garbage(3000, 'x');
    folder.write(QStringLiteral("judge.sqlite"), garbage);
    // Opening the store is what sets the damaged file aside; by the next line the copy exists. Its
    // bytes must equal the original's, so nothing may be written to the file before it is moved.
    StoreKeeper store(db);
    const QStringList aside = results::LocalStore::damagedCopies(db);
    ASSERT_EQ(aside.size(), 1);
    QFile copy(aside[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), garbage) << "set aside as it was";
    EXPECT_EQ(store.store().failures().count, 1) << "and named among the failures";
    restart(&store);
    auto w = window();
    w->open();
    // The new store has to work and not merely exist: a whole attempt is played into it and
    // counted.
    EXPECT_EQ(w->next().type, Type::Question);
    w->next();
    EXPECT_EQ(store.store().keptCount(), 1);
    w.reset();
    table.reset();

    QProcess status;
    status.start(QStringLiteral(QUIZ_RESULTS_TOOL),
                 {QStringLiteral("status"), QStringLiteral("--database"), db});
    ASSERT_TRUE(status.waitForFinished(10000));
    EXPECT_TRUE(QString::fromUtf8(status.readAllStandardOutput()).contains(aside[0]));
}

namespace {
// Qt's message handler is a plain function pointer and cannot capture a test's list, so the list
// is reached through this pointer. While it is null nothing is kept.
QStringList* warningsSeen = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Messages of other levels are dropped here and not passed on, so the handler is installed
    // just for the steps being watched and the former one put back.
    if (type == QtWarningMsg && warningsSeen)
        *warningsSeen << text;
}
} // namespace

// The deadline is followed on the steady clock: setting the time of day while the judge runs
// moves nothing. Across a restart the stored deadline counts, and a clock set back is logged.
TEST_F(JudgeSession, TheTimeOfDaySetWhileTheJudgeRunsMovesNoDeadline)
{
    writeQuestions(numberedQuestions(3, 1));
    folder.write(QStringLiteral("tovi.rec.exam.ini"), "[exam]\ntime=10\n");
    auto w = window();
    w->open();
    ASSERT_EQ(w->next().timeLeftMs, 600'000u);
    // The wall clock jumps an hour ahead and one second then passes, so 599'000 ms must be left.
    // After the jump of two hours back the figure is the same.
    clock.setWall(clock.wallMs() + 3'600'000); // an hour forward
    clock.advance(1'000);
    EXPECT_EQ(w->clock().timeLeftMs, 599'000u);
    clock.setWall(clock.wallMs() - 7'200'000); // two hours back
    EXPECT_EQ(w->clock().timeLeftMs, 599'000u);
    w.reset();

    QStringList seen;
    warningsSeen = &seen;
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    // The wall clock now stands almost an hour before the attempt's start, which the judge can
    // tell from what is stored when it loads the attempt. That is what the warning is about.
    restart();
    qInstallMessageHandler(before);
    warningsSeen = nullptr;
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& s) {
        return s.contains(QStringLiteral("set back"));
    })) << seen.join(u'\n').toStdString();
}

// Why a show failed is logged, once for a room of pupils meeting the same failure.
TEST_F(JudgeSession, AShowThatFailsIsLoggedOnceForEachNewReason)
{
    QStringList seen;
    warningsSeen = &seen;
    const QtMessageHandler before = qInstallMessageHandler(keepWarning);
    // Three accounts meet the same missing file. Each gets code 2, but together they make one line
    // in the log.
    for (int pupil = 0; pupil < 3; ++pupil)
        EXPECT_EQ(window(Pupil{uid_t(2000 + pupil), QStringLiteral("p%1").arg(pupil), {}})->open().code, 2);
    // A show that succeeds ends the run of equal failures. The same reason met after it is logged
    // again, which makes two lines in all.
    writeQuestions(numberedQuestions(1));
    EXPECT_EQ(window()->open().code, 0);
    QFile::remove(options.questionsFile);
    EXPECT_EQ(window()->open().code, 2);
    qInstallMessageHandler(before);
    warningsSeen = nullptr;
    ASSERT_EQ(seen.size(), 2) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(seen[0].contains(options.questionsFile) && seen[0].contains(QStringLiteral("I/O error 2")))
        << seen[0].toStdString();
}
