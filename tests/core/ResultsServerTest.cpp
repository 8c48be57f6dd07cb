// SPDX-License-Identifier: GPL-3.0-or-later
// The results against a real PostgreSQL server with the shipped sql/, started for these tests by
// tests/support/pg-test-server.sh (a CTest fixture) and logged into as its pupil and teacher roles.

#include "core/exam/Grading.h"
#include "core/judge/StoreKeeper.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Recorder.h"
#include "core/results/ServerReader.h"
#include "core/results/ServerWriter.h"
#include "core/runtime/Failures.h"
#include "support/Attempts.h"
#include "support/Deadline.h"
#include "support/JudgeProcess.h"
#include "support/PgState.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/ServerSend.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>

using namespace results;

namespace {
// Opens a store of its own on the file, so the count is what has been written there, whatever a
// Recorder using the same file holds in memory. Outbox works on a store it is given, which must
// outlive it.
int pendingIn(const QString& localFile)
{
    LocalStore local(localFile);
    return Outbox(local).pendingCount();
}
} // namespace

namespace {

// The administrator's statements wait this long at most for a lock (a trigger made or dropped
// waits for every session using the table), then fail, so that a session left holding one fails
// the test in seconds instead of hanging it.
const char* const kAdminLockBound = "SET lock_timeout = '5s';\n";

// True only when the script ran and ended with 0. QProcess::execute gives a negative number when
// the process cannot start or crashes, so that counts as failure too. The tests use it to pause
// and resume the server.
bool server(const char* command)
{
    return QProcess::execute(QStringLiteral("bash"),
                             {QStringLiteral(QUIZ_PG_SCRIPT), QString::fromLatin1(command),
                              QStringLiteral(QUIZ_PG_STATE)}) == 0;
}

// Runs SQL as the server's administrator, who can do what a school's administrator or a fault
// in the server would: refuse rows, or hold them up.
void adminSql(const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(QUIZ_PG_SCRIPT), QStringLiteral("sql"), QStringLiteral(QUIZ_PG_STATE)});
    // A failed ASSERT returns from this helper only: the calling test is marked failed but goes on
    // with its next line. A caller that must stop has to check for itself, as asAdmin lets it.
    ASSERT_TRUE(p.waitForStarted());
    // The lock bound goes in front of the SQL in the same input, so it holds for the session that
    // runs these statements and leaves the server's own setting alone.
    p.write(kAdminLockBound + sql.toUtf8());
    // The end of the input is what tells the reader of the script's standard input that there is
    // no more SQL. Left open, the process would wait for more and the 30 seconds below would run
    // out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The rows the SQL gives, run as the administrator in `database`, one a line.
QStringList adminRows(const QString& sql, const QString& database)
{
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(QUIZ_PG_SCRIPT), QStringLiteral("sql"), QStringLiteral(QUIZ_PG_STATE), database});
    // A failure comes back as a row of text, since an ASSERT cannot leave a function that returns
    // a value. It matches no expected rows, so the caller's comparison fails and prints the reason
    // with it.
    if (!p.waitForStarted())
        return {QStringLiteral("(psql did not start)")};
    p.write(kAdminLockBound + sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("(failed) ") + QString::fromUtf8(p.readAllStandardError())};
    // Blank lines are dropped, so SQL that succeeds and selects nothing gives an empty list.
    // Callers compare with QStringList() to learn that a script of inserts went through.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every row an attempt of `login` inserts waits `seconds` on the server first.
void slowDown(const QString& login, double seconds)
{
    // The login becomes part of the function's and the trigger's names as well as the value
    // compared, so it must be usable inside an unquoted SQL name: "stuck" is, a login with a
    // hyphen is not. Rows of other logins pass without waiting. With "slow" and 0.02 the function
    // is quiz.test_slow_slow and it calls pg_sleep(0.02).
    adminSql(
        QStringLiteral("CREATE OR REPLACE FUNCTION quiz.test_slow_%1() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN IF NEW.login = '%1' THEN PERFORM pg_sleep(%2); END IF; RETURN NEW; END $$;\n"
                       "CREATE OR REPLACE TRIGGER test_slow_%1 BEFORE INSERT ON quiz.attempts FOR EACH ROW "
                       "EXECUTE FUNCTION quiz.test_slow_%1();\n")
            .arg(login)
            .arg(seconds));
}

// Must follow slowDown with the same login, as the names are built from it. It ends every session
// of pupil1, not just the sleeping ones, so call it when no send that matters is still running.
// The trigger goes before the function, which PostgreSQL will not drop while a trigger depends on
// it.
void undoSlowDown(const QString& login)
{
    // Backends still sleeping for a client that has gone are ended first: they hold the table.
    adminSql(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'pupil1';\n"
                       "DROP TRIGGER IF EXISTS test_slow_%1 ON quiz.attempts;\n"
                       "DROP FUNCTION IF EXISTS quiz.test_slow_%1();\n")
            .arg(login));
}

// How a run of the results tool ended and what it printed on standard output. The code stays -1
// when the tool did not finish, so a test expecting 0 fails instead of taking a hung run for a
// good one.
struct ToolRun
{
    int code = -1;
    QString out;
};

// Waits up to a minute; on a timeout the default ToolRun is returned, with code -1 and no text.
// Standard error is not kept, so tests about error messages start the tool themselves.
ToolRun runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUIZ_RESULTS_TOOL), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// Runs one statement as `role`; returns the server's refusal, or an empty string on success.
QString asRole(const QString& conninfo, const QString& statement, int* rows = nullptr)
{
    // One fixed connection name serves all calls, which works because each call removes it again
    // before it returns. Two calls must therefore not overlap.
    const QString name = QStringLiteral("probe");
    QString error;
    {
        // The block ends the lives of the database handle and the query before removeDatabase
        // below. Qt warns that a connection is still in use, and its queries stop working, if it
        // is removed while such objects exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // The role's whole libpq connection string goes in as connect options, so host, port,
        // database, user and password file need not be taken apart into Qt's separate setters.
        db.setConnectOptions(conninfo);
        if (!db.open()) {
            error = QStringLiteral("cannot connect: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            // On success a SELECT puts the first column of its first row into *rows, or 0 when
            // there is no row, and other statements put the number of rows they changed. After a
            // refusal *rows is not touched, which is why callers set it to -1 first.
            if (!q.exec(statement))
                error = q.lastError().databaseText();
            else if (rows)
                *rows = q.isSelect() ? (q.next() ? q.value(0).toInt() : 0) : q.numRowsAffected();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Success gives a null string, equal to QString(). A refusal comes back with a space after it,
    // so callers look inside the text with contains() and do not compare it whole.
    return error.isEmpty() ? QString() : error + u' ';
}

// Runs SQL on the server as its administrator (the tests cannot log in as one themselves).
bool asAdmin(const QString& sql)
{
    // Does what adminSql does but reports by its result, because RefusedAnswers calls it from a
    // constructor and a destructor, where GoogleTest's ASSERT macros cannot be used.
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(QUIZ_PG_SCRIPT), QStringLiteral("sql"), QStringLiteral(QUIZ_PG_STATE)});
    p.write(kAdminLockBound + sql.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// While it lives, the server refuses any answer whose first line is "refused": as the answer
// arrives, or only when its transaction commits.
class RefusedAnswers
{
public:
    enum When
    {
        AsInserted,
        AtCommit
    };
    explicit RefusedAnswers(When when)
    {
        // Both triggers run the same function and differ in the moment. A BEFORE INSERT trigger
        // raises its error at the row itself. PostgreSQL can put off only constraint triggers,
        // which have to be AFTER triggers; INITIALLY DEFERRED moves the call to COMMIT, when every
        // insert has already seemed to succeed.
        const QString trigger =
            when == AsInserted
                ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON quiz.answers")
                : QStringLiteral("CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON quiz.answers "
                                 "DEFERRABLE INITIALLY DEFERRED");
        // The function has to exist before the trigger that names it. The trigger is made with a
        // plain CREATE, which fails if one called "refuse" is already there, so two of these
        // objects cannot live at once; made() then gives false for the second.
        m_made = asAdmin(
            QStringLiteral("CREATE OR REPLACE FUNCTION quiz.refuse() RETURNS trigger LANGUAGE plpgsql "
                           "AS $$ BEGIN IF NEW.first_line = 'refused' THEN RAISE EXCEPTION "
                           "'refused for the test'; END IF; RETURN NEW; END $$;\n") +
            trigger + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION quiz.refuse();\n"));
    }
    ~RefusedAnswers()
    {
        // The trigger first, then the function it depends on. IF EXISTS lets this run through when
        // the constructor got only part of the way.
        asAdmin(QStringLiteral("DROP TRIGGER IF EXISTS refuse ON quiz.answers;\n"
                               "DROP FUNCTION IF EXISTS quiz.refuse();\n"));
    }
    // A copy would drop the trigger when it died, while the object it was copied from was still
    // supposed to be refusing rows.
    RefusedAnswers(const RefusedAnswers&) = delete;
    RefusedAnswers& operator=(const RefusedAnswers&) = delete;
    // Check this before relying on the refusals: without the trigger the server would take the
    // rows and the test would be about something else.
    bool made() const { return m_made; }

private:
    bool m_made = false;
};

// Counts as the teacher, since the pupils' role may not read. A failed query gives -1, so it
// passes neither for "not there" (0) nor for "there once" (1).
int countOnServer(const QUuid& id)
{
    int n = -1;
    const QString err = asRole(stateValue("teacher"),
                               QStringLiteral("SELECT count(*) FROM quiz.attempts WHERE id = '%1'")
                                   .arg(id.toString(QUuid::WithoutBraces)),
                               &n);
    return err.isEmpty() ? n : -1;
}

// As the teacher sees it.
int countOf(const QString& conninfo, const QString& login)
{
    // Stays -1 if the query is refused or the server cannot be reached, so a failure does not look
    // like a login without attempts.
    int n = -1;
    asRole(conninfo, QStringLiteral("SELECT count(*) FROM quiz.attempts WHERE login = '%1'").arg(login), &n);
    return n;
}

// Gives each test the connection strings the server script left in its state file. A fatal failure
// in SetUp keeps the test body from running, so without a server a test ends with one clear
// message and not a string of connection errors.
class Server : public ::testing::Test
{
protected:
    QString pupil = stateValue("pupil");
    QString teacher = stateValue("teacher");
    void SetUp() override { ASSERT_FALSE(pupil.isEmpty()) << "no test server: " << QUIZ_PG_STATE; }
};

} // namespace

TEST_F(Server, AttemptsArriveWholeAndOnceEvenWhenSentTwice)
{
    // The first list holds the answers given, the second the right ones: question 1 is right (1
    // and 1), question 2 wrong (2 and 1), question 3 passed over (0, where 3 was right). That
    // makes 1 right of 3.
    Attempt a = attemptWith({1, 2, 0}, {1, 1, 3});
    // Quotes, braces, a comma and a backslash have a meaning of their own in SQL strings and array
    // literals, so these texts come back unchanged only if they are sent as data from end to end.
    a.pupilName = QStringLiteral("Аня 'О''Нил'");
    a.pupilClass = QStringLiteral("7Б");
    a.questions[1].firstLine = QStringLiteral("Кто \"сказал\" {это}, \\ и 'то'?");
    // The hash is computed from the questions, so it is set after the last change to them.
    a.fingerprint = sequenceHash(a.questions);
    a.testSha256 = QString(64, u'c');
    a.mark = 2; // 1 of 3
    sendToServer(pupil, a);
    sendToServer(pupil, a); // a copy already there is left alone: no error, no second row
    EXPECT_EQ(countOnServer(a.id), 1);
    // Reads back through the program's own reader, so writer, tables and reader have to agree on
    // every field. The attempt is looked up by id because the tests share one database and other
    // attempts may be in it.
    ServerReader reader(teacher);
    const std::vector<Attempt> all = reader.attempts();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Attempt& x) { return x.id == a.id; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->pupilName, a.pupilName);
    EXPECT_EQ(it->started, a.started);
    EXPECT_EQ(it->ended, a.ended);
    EXPECT_EQ(it->mark, 2);
    EXPECT_EQ(it->fingerprint, a.fingerprint);
    EXPECT_EQ(it->testSha256, a.testSha256);
    ASSERT_EQ(it->questions.size(), 3u);
    EXPECT_EQ(it->questions[1].firstLine, a.questions[1].firstLine);
    EXPECT_EQ(it->questions[2].answer, 0);
    EXPECT_EQ(it->questions[2].rightAnswer, 3);
    EXPECT_TRUE(it->questions[0].right);
    // The role is asked for in SQL, which shows the server's own column holding the name the
    // sender logged in with.
    int recordedBy = 0;
    EXPECT_EQ(
        asRole(teacher,
               QStringLiteral("SELECT count(*) FROM quiz.attempts WHERE id = '%1' AND recorded_by = 'pupil1'")
                   .arg(a.id.toString(QUuid::WithoutBraces)),
               &recordedBy),
        QString());
    EXPECT_EQ(recordedBy, 1) << "the server notes who sent it";
}

TEST_F(Server, PupilsCanOnlyAdd)
{
    // One right answer of one, so mark 5: an attempt the server takes, giving the statements below
    // a real row to try to change or delete.
    Attempt a = attemptWith({1});
    a.fingerprint = sequenceHash(a.questions);
    a.mark = 5;
    sendToServer(pupil, a);
    const QString id = a.id.toString(QUuid::WithoutBraces);
    // PostgreSQL's English wording, so this test needs a server that speaks English. The test that
    // changes lc_messages for the whole server sets it back for that reason to matter here.
    const QString refused = QStringLiteral("permission denied");
    const QString statements[] = {
        QStringLiteral("SELECT count(*) FROM quiz.attempts"),
        QStringLiteral("SELECT count(*) FROM quiz.answers"),
        QStringLiteral("UPDATE quiz.attempts SET mark = 5 WHERE id = '%1'").arg(id),
        QStringLiteral("UPDATE quiz.answers SET is_right = true"),
        QStringLiteral("DELETE FROM quiz.attempts WHERE id = '%1'").arg(id),
        QStringLiteral("DELETE FROM quiz.answers"),
        QStringLiteral("TRUNCATE quiz.answers"),
        // Upserting would rewrite an attempt already sent.
        QStringLiteral("INSERT INTO quiz.attempts (id, login, full_name, host, started_at, ended_at, "
                       "questions_folder, fingerprint, asked, right_count, finished) VALUES ('%1', 'x', 'x', "
                       "'x', now(), now(), 'x', 'x', 1, 1, true) ON CONFLICT (id) DO UPDATE SET mark = 5")
            .arg(id),
        // The server's own columns.
        QStringLiteral("INSERT INTO quiz.attempts (id, login, full_name, host, started_at, ended_at, "
                       "questions_folder, fingerprint, asked, right_count, finished, recorded_by) VALUES "
                       "(gen_random_uuid(), 'x', 'x', 'x', now(), now(), 'x', 'x', 1, 1, true, 'teacher1')"),
        QStringLiteral("CREATE TABLE quiz.mine (x int)"),
    };
    for (const QString& s : statements) {
        SCOPED_TRACE(s.toStdString());
        // The statement runs a second time only when the expectation fails, to put the server's
        // answer into the message.
        EXPECT_TRUE(asRole(pupil, s).contains(refused)) << asRole(pupil, s).toStdString();
    }
    EXPECT_EQ(countOnServer(a.id), 1);
    // A mark that had been emptied would read as 0 through coalesce, so both a changed and a lost
    // mark differ from 5.
    int mark = -1;
    asRole(teacher, QStringLiteral("SELECT coalesce(mark, 0) FROM quiz.attempts WHERE id = '%1'").arg(id),
           &mark);
    EXPECT_EQ(mark, 5) << "unchanged";
    EXPECT_TRUE(asRole(teacher, QStringLiteral("DELETE FROM quiz.attempts WHERE id = '%1'").arg(id))
                    .contains(refused))
        << "teachers read, and only read";
}

TEST_F(Server, AServerGoneMidRunLeavesTheAttemptPendingAndItIsSentOnceWhenBack)
{
    // The path of one attempt through an outage: sent at once, then held back by a paused server,
    // then delivered twice and kept once. Everything before the outage serves as the count to
    // compare with.
    QTemporaryDir dir;
    Settings s;
    s.store = StoreKind::Postgresql;
    s.connection = pupil;
    s.localFile = dir.filePath(QStringLiteral("results.sqlite"));
    const Identity who{QStringLiteral("pupil"), QStringLiteral("Ученик"), QStringLiteral("pc1")};
    const QByteArray record(640, '\1');
    // The Recorder's calls in the order a quiz makes them: start, question read, answered,
    // finished. Finishing starts the send in the background, so the wait comes last; without it
    // the checks that follow would race with it.
    auto takeQuiz = [&](Recorder& r) {
        r.attemptStarted(QStringLiteral("/srv/q/tovi.rec"));
        r.questionRead(1, 1, record);
        r.questionAnswered(1, true);
        r.attemptFinished(1, 1, 5);
        within("the recorder's sending", [&] { r.waitForSending(); });
    };

    Recorder recorder(s, who);
    takeQuiz(recorder);
    // The database is shared, so the number of attempts is compared with this starting value,
    // which already includes the first quiz, and not with a fixed figure.
    std::vector<Attempt> sent = ServerReader(teacher).attempts();
    const size_t before = sent.size();
    EXPECT_EQ(pendingIn(s.localFile), 0) << "sent at once while the server is up";

    // From here the server does not answer. The second quiz must still finish, with its attempt
    // kept in the local file.
    ASSERT_TRUE(server("pause"));
    takeQuiz(recorder);
    bool resumed = false;
    {
        // A second store on the Recorder's file, to see what a later run of the program would find
        // there. The failed send shows in the store's counter, while the Recorder's own counter
        // stays at 0.
        LocalStore local(s.localFile);
        const std::vector<Attempt> waiting = results::Outbox(local).pending();
        EXPECT_EQ(waiting.size(), 1u);
        EXPECT_GE(local.failures().count, 1) << "the failure is counted";
        EXPECT_EQ(recorder.failures(), 0) << "and never reaches the window";
        // The server is resumed before the first ASSERT in this block that can leave the test. The
        // checks above are EXPECTs for this reason: had one of them returned early, the tests
        // after this one would meet a paused server.
        resumed = server("resume");
        ASSERT_TRUE(resumed);
        ASSERT_EQ(waiting.size(), 1u);
        // The program was stopped after the server took it but before it was forgotten here: it
        // is sent again, and kept once.
        sendToServer(pupil, waiting[0]);
    }
    // The next start sends what is pending.
    {
        // A new Recorder on the same file stands for the program started again. It takes no quiz:
        // sendPending alone must find the attempt. The server already has it from the direct send
        // above, so this also shows that a duplicate is accepted and then forgotten locally.
        Recorder nextRun(s, who);
        nextRun.sendPending();
        within("the next run's sending", [&] { nextRun.waitForSending(); });
    }
    EXPECT_EQ(pendingIn(s.localFile), 0);
    EXPECT_EQ(LocalStore(s.localFile).failures().count, 0)
        << "the failed writes `quiz-results status` counts are over once a send goes through";
    sent = ServerReader(teacher).attempts();
    // The second quiz reached the server twice, by hand and from the outbox, and adds one row:
    // before + 1.
    EXPECT_EQ(sent.size(), before + 1);
    {
        // A third start finds an empty outbox and must add nothing.
        Recorder again(s, who);
        again.sendPending();
        within("the third run's sending", [&] { again.waitForSending(); });
    }
    EXPECT_EQ(ServerReader(teacher).attempts().size(), before + 1) << "sent exactly once";
}

TEST_F(Server, APendingAttemptIsForgottenOnlyOnceTheServerHasCommittedIt)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("results.sqlite")));
    Outbox outbox(store);
    // Question 1 is answered right and question 2 wrong, as the right answer is 1 where no second
    // list is given. 5 × 1 / 2 is 2.5, which rounds down to 2.
    Attempt good = attemptWith({1, 2});
    good.mark = 2;                               // 1 of 2
    Attempt bad = attemptWith({1, 1, 1}, {}, 1); // sent after the good one
    bad.mark = 5;
    // The refused text sits in the second of three questions, so by the time the trigger objects,
    // the attempt's row and its first answer are already in the transaction. They have to be
    // undone with it.
    bad.questions[1].firstLine = QStringLiteral("refused");
    for (Attempt* a : {&good, &bad}) {
        a->fingerprint = sequenceHash(a->questions);
        outbox.add(*a);
    }
    // Ids and not a count, so that the checks tell which of the two attempts is still waiting.
    const auto pendingIds = [&outbox] {
        std::vector<QUuid> ids;
        for (const Attempt& a : outbox.pending())
            ids.push_back(a.id);
        return ids;
    };

    // The first pass starts with both attempts pending: the good one is sent, the bad one set
    // aside and then released. The second pass therefore holds the bad one alone and meets the
    // refusal at COMMIT, after its inserts went through. The good one must stay on the server once
    // through both.
    for (const RefusedAnswers::When when : {RefusedAnswers::AsInserted, RefusedAnswers::AtCommit}) {
        SCOPED_TRACE(when == RefusedAnswers::AsInserted ? "refused mid-transaction" : "refused at commit");
        // The counter runs on from pass to pass, so each pass is measured against the value it
        // started with: one failure more for one refused attempt.
        const int failuresBefore = store.failures().count;
        // Lives to the end of this pass and then takes its trigger away, which leaves the name
        // free for the next pass and the server willing once the loop is over.
        RefusedAnswers refusing(when);
        ASSERT_TRUE(refusing.made());
        EXPECT_EQ(outbox.send(pupil).quarantined, 1);
        EXPECT_EQ(pendingIds(), std::vector<QUuid>{}) << "what the server took is forgotten";
        ASSERT_EQ(store.quarantined().size(), 1u);
        EXPECT_EQ(store.quarantined()[0].attempt.id, bad.id) << "the refused one is set aside";
        EXPECT_EQ(countOnServer(good.id), 1);
        // This would be 1 if the sender had saved the rows that came before the refused one.
        EXPECT_EQ(countOnServer(bad.id), 0) << "none of a refused attempt stays on the server";
        EXPECT_EQ(store.failures().count, failuresBefore + 1);
        // Moves the attempt from quarantine back to pending in the local store only. Nothing is
        // sent here, so the trigger still in place does not matter.
        EXPECT_EQ(store.release(), 1);
        EXPECT_EQ(pendingIds(), std::vector<QUuid>{bad.id});
    }

    // Both triggers are gone now, and the same attempt, unchanged, goes through. What was refused
    // before can still arrive later.
    EXPECT_EQ(outbox.send(pupil).sent, 1);
    EXPECT_EQ(outbox.pendingCount(), 0);
    EXPECT_EQ(countOnServer(bad.id), 1);
    EXPECT_EQ(countOnServer(good.id), 1);
}

// The server fails as a whole in the middle of a round, not for what an attempt holds (here a
// serialization failure at its second row, which a busy server may give any transaction): it
// rolls the round back, so both attempts stay pending here, neither is set aside, and both
// arrive once the server takes them again.
TEST_F(Server, ARoundTheServerRollsBackMidwayStaysPendingWhole)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("results.sqlite")));
    Outbox outbox(store);
    std::vector<Attempt> round;
    // Two logins, so the trigger can pick one of them, and minutes 0 and 1 from the size of the
    // vector, which put the first attempt ahead of the second. The failure then comes after a row
    // the server had accepted.
    for (const char* login : {"rolled-back-first", "rolled-back-second"}) {
        Attempt a = attemptWith({1, 2}, {}, static_cast<int>(round.size()));
        a.login = QString::fromLatin1(login);
        a.fingerprint = sequenceHash(a.questions);
        // 1 right of 2 gives 2.5, rounded down to 2. The figures agree with the answers, so the
        // trigger is the one thing that stops this round.
        a.mark = exam::markFor(1, 2);
        outbox.add(a);
        round.push_back(a);
    }
    // The error code makes the difference. A plain RAISE EXCEPTION carries P0001 and sets one
    // attempt aside, as the RefusedAnswers test shows. 40001 is PostgreSQL's serialization
    // failure, which says the transaction should be tried again and nothing about the data in it.
    adminSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION quiz.test_conflict() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.login = 'rolled-back-second' THEN RAISE EXCEPTION 'could not serialize access' "
        "USING ERRCODE = '40001'; END IF; RETURN NEW; END $$;\n"
        "CREATE OR REPLACE TRIGGER test_conflict BEFORE INSERT ON quiz.attempts FOR EACH ROW "
        "EXECUTE FUNCTION quiz.test_conflict();\n"));
    const int failuresBefore = store.failures().count;
    // The caller hears of a failed server by an exception, where a refused attempt is reported in
    // the summary that send returns.
    EXPECT_THROW(outbox.send(pupil), Unreachable);
    EXPECT_EQ(outbox.pendingCount(), 2) << "nothing of the round is forgotten here";
    EXPECT_EQ(outbox.quarantineCount(), 0) << "the server's failure is no refusal of an attempt";
    // One failure for the whole round, though two attempts were in it.
    EXPECT_EQ(store.failures().count, failuresBefore + 1);
    // The first attempt's row had been taken before the second failed, so a 0 for it shows that
    // the whole transaction was undone.
    for (const Attempt& a : round)
        EXPECT_EQ(countOnServer(a.id), 0) << qPrintable(a.login) << ": the server rolled the round back";

    adminSql(
        QStringLiteral("DROP TRIGGER test_conflict ON quiz.attempts; DROP FUNCTION quiz.test_conflict();\n"));
    // The same outbox sends both without being told again what failed: they had stayed pending.
    EXPECT_EQ(outbox.send(pupil).sent, 2);
    EXPECT_EQ(outbox.pendingCount(), 0);
    for (const Attempt& a : round)
        EXPECT_EQ(countOnServer(a.id), 1) << qPrintable(a.login);
}

TEST_F(Server, TheTeachersCommandReadsTheServer)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Names the kind of store but no connection; the command line's --server supplies that.
    f.write("[results]\nstore=postgresql\n");
    f.close();
    Attempt a = attemptWith({1, 1});
    // A login no other test here uses, so that the --pupil filter leaves exactly one attempt to
    // count in the last line.
    a.login = QStringLiteral("server-pupil");
    a.fingerprint = sequenceHash(a.questions);
    a.mark = 5;
    sendToServer(pupil, a);
    QProcess p;
    p.start(QStringLiteral(QUIZ_RESULTS_TOOL),
            {QStringLiteral("list"), QStringLiteral("--settings"), ini, QStringLiteral("--server"), teacher,
             QStringLiteral("--pupil"), QStringLiteral("server-pupil")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).endsWith(QStringLiteral("Попыток: 1\n")));
}

TEST_F(Server, OnlyAttemptsWhoseFiguresAgreeWithTheirAnswersAreTaken)
{
    const QString judge = stateValue("judge");
    // 2 right of 3, the third passed over: mark 5 × 2 / 3 = 3.33, so 3.
    auto base = [] {
        // Made anew for every case, so what one case changes does not reach the next, and looking
        // up the id on the server tells about that case alone.
        Attempt a = attemptWith({1, 1, 0}, {1, 1, 2});
        a.fingerprint = sequenceHash(a.questions);
        a.testSha256 = QString(64, u'c');
        a.mark = 3;
        return a;
    };
    // Each case changes the good attempt in one respect and names the words the server's refusal
    // must contain. With 4 asked, the mark 3 no longer fits either (5 × 2 / 4 is 2.5, so 2), yet
    // the refusal expected is the one about the number of answer rows.
    const struct
    {
        const char* what;
        std::function<void(Attempt&)> change;
        const char* refusal; // none: taken
    } cases[] = {
        {"as judged", [](Attempt&) {}, nullptr},
        {"unfinished, no mark",
         [](Attempt& a) {
             // An attempt that was broken off has no mark. Its counts must still match its answer
             // rows.
             a.finished = false;
             a.mark.reset();
         },
         nullptr},
        {"no questions, no mark",
         [](Attempt& a) {
             // The counts go to 0 together with the rows, and there is no mark although the
             // attempt counts as finished: there is nothing to work one out from.
             a.questions.clear();
             a.asked = a.right = 0;
             a.mark.reset();
         },
         nullptr},
        {"one question, answered wrong: 2",
         [](Attempt& a) {
             // 0 right of 1 would be 5 × 0 / 1 = 0, but the lowest mark is 2, and the server has
             // to work with the same floor as the program.
             a.questions.resize(1);
             a.questions[0].answer = 2;
             a.questions[0].right = false;
             a.asked = 1;
             a.right = 0;
             a.mark = 2;
         },
         nullptr},
        {"a changed mark", [](Attempt& a) { a.mark = 5; }, "mark 5 for 2 of 3"},
        {"no mark though finished", [](Attempt& a) { a.mark.reset(); }, "mark <NULL> for 2 of 3"},
        {"a mark though unfinished", [](Attempt& a) { a.finished = false; },
         "unfinished or without questions"},
        {"more asked than rows", [](Attempt& a) { a.asked = 4; }, "4 asked, but 3 answer rows"},
        {"more right than rows judged right",
         [](Attempt& a) {
             // The mark is raised along with the count: 3 of 3 gives 5, so the mark fits the false
             // count and the only thing left to object to is that 2 rows are judged right.
             a.right = 3;
             a.mark = 5;
         },
         "3 right, but 2 rows judged right"},
        {"ended before it started", [](Attempt& a) { a.ended = a.started.addSecs(-1); }, "check constraint"},
        {"ended next month", [](Attempt& a) { a.ended = QDateTime::currentDateTimeUtc().addDays(30); },
         "check constraint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Attempt a = base();
        c.change(a);
        // Stays empty when nothing is thrown, so the accepted cases compare with an empty string
        // and the refused ones look for their words in it.
        QString error;
        try {
            sendToServer(judge, a);
        } catch (const Exception& e) {
            error = e.message();
        }
        if (!c.refusal) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(countOnServer(a.id), 1);
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            // The refusal may come after some rows were inserted, for instance when rows are
            // counted against the attempt, so the absence of the attempt is checked as well as the
            // message.
            EXPECT_EQ(countOnServer(a.id), 0) << "nothing of it is kept";
        }
    }
    // The pupils' role of installations without a judge still adds attempts that agree, and is
    // held to the same check.
    Attempt own = base();
    EXPECT_NO_THROW(sendToServer(pupil, own));
    Attempt changed = base();
    changed.mark = 5;
    EXPECT_THROW(sendToServer(pupil, changed), Exception);
}

TEST_F(Server, AJudgesAttemptsArriveFromItsOutboxAndThePupilsOwnAreMarkedUnchecked)
{
    QTemporaryDir dir;
    // The judge's store file, in a folder of its own, so that the attempts counted for the limit
    // are this test's.
    const QString judgeStore = dir.filePath(QStringLiteral("results.sqlite"));
    Attempt judged = attemptWith({1, 2});
    judged.login = QStringLiteral("outbox-pupil");
    judged.fingerprint = sequenceHash(judged.questions);
    judged.testSha256 = QString(64, u'd');
    // The name the judge gives itself. The query below finds 'judge1' in the server's column: what
    // is stored there is the login role, whatever the attempt claims.
    judged.recordedBy = QStringLiteral("quiz-judge@room12");
    judged.mark = 2; // 1 of 2: 2.5 rounds down
    {
        // The keeper lives in a block, so its store is closed before the rest of the test.
        // finish() stores the attempt and starts the send; the wait lets it end before the outbox
        // is looked at.
        judge::StoreKeeper keeper(judgeStore, stateValue("judge"));
        keeper.finish(judged);
        within("the judge's sending", [&] { keeper.waitForSending(); });
        // Two lists in one store: the outbox forgets an attempt once it is sent, the kept ones
        // stay, because taken() counts them by login and test.
        EXPECT_EQ(results::Outbox(keeper.store()).pendingCount(), 0);
        ASSERT_EQ(keeper.store().kept().size(), 1u) << "sent, and still in the judge's own store";
        EXPECT_EQ(keeper.taken(judged.login, judged.testSha256), 1) << "still counted for the attempts limit";
    }
    int rows = 0;
    EXPECT_EQ(asRole(teacher,
                     QStringLiteral("SELECT count(*) FROM quiz.attempts WHERE id = '%1' AND recorded_by = "
                                    "'judge1' AND test_sha256 = '%2'")
                         .arg(judged.id.toString(QUuid::WithoutBraces), judged.testSha256),
                     &rows),
              QString());
    EXPECT_EQ(rows, 1);

    // Sent directly with the pupils' role and without a test's hash. Its figures agree with its
    // answers, so the server takes it; what sets it apart is who sent it.
    Attempt forged = attemptWith({1, 1});
    forged.login = QStringLiteral("outbox-pupil");
    forged.fingerprint = sequenceHash(forged.questions);
    forged.mark = 5;
    // Ten minutes after the judged one, so the order in the list is known. The end moves with the
    // start, as the server refuses an attempt that ends before it began.
    forged.started = forged.started.addSecs(600);
    forged.ended = forged.started.addSecs(60);
    sendToServer(pupil, forged);

    QProcess p;
    p.start(QStringLiteral(QUIZ_RESULTS_TOOL),
            {QStringLiteral("list"), QStringLiteral("--settings"), dir.filePath(QStringLiteral("none.ini")),
             QStringLiteral("--server"), teacher, QStringLiteral("--pupil"), QStringLiteral("outbox-pupil")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Four lines: one ahead of the attempts, the judged attempt, the pupil's own, and one after
    // them. The indexes 1 and 2 below depend on this, which is why the size is an ASSERT.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines[1].endsWith(QStringLiteral("не проверено"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("не проверено"))) << lines[2].toStdString();
}

// One attempt the server refuses must not hold back the others: each is set aside with the
// server's reason, the rest are sent, and the teacher can see them and send them again.
TEST_F(Server, ARefusedAttemptIsSetAsideWithTheServersReasonAndTheRestAreSent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.sqlite"));
    // The minute spaces the attempts out so that they keep a known order in the outbox; the mark
    // comes from the attempt's own counts, 1 of 2, so a refusal can only be for what the test
    // changes afterwards.
    auto attempt = [](const char* login, int minute) {
        Attempt a = attemptWith({1, 2}, {}, minute);
        a.login = QString::fromLatin1(login);
        a.fingerprint = sequenceHash(a.questions);
        a.mark = exam::markFor(static_cast<std::uint16_t>(a.right), static_cast<std::uint16_t>(a.asked));
        return a;
    };
    // Three refusals of different origin follow: a table's check constraint, a character
    // PostgreSQL's text type cannot hold, and an error raised by a trigger.
    Attempt backwards = attempt("refused-time", 2);
    backwards.ended = backwards.started.addSecs(-3600); // a clock stepped back
    Attempt nul = attempt("refused-nul", 3);
    // The NUL sits in the middle of the text. Code that treats the line as a C string would stop
    // at "Q2" and send a shortened text without anyone noticing.
    nul.questions[1].firstLine = QStringLiteral("Q2") + QChar(0) + QStringLiteral("cut");
    const Attempt before = attempt("sent-before", 1), after = attempt("sent-after", 4),
                  held = attempt("held-by-admin", 5);
    adminSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION quiz.test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.login = 'held-by-admin' THEN RAISE EXCEPTION 'not from this room'; END IF; RETURN NEW; END "
        "$$;\n"
        "CREATE OR REPLACE TRIGGER test_refuse BEFORE INSERT ON quiz.attempts FOR EACH ROW "
        "EXECUTE FUNCTION quiz.test_refuse();\n"));
    {
        // The block closes the store before the tool below opens the same file in another process.
        LocalStore local(file);
        Outbox outbox(local);
        // The refused ones lie between two good ones, so "sent-after" reaches the server only if
        // the round goes on past all three.
        for (const Attempt* a :
             std::initializer_list<const Attempt*>{&before, &backwards, &nul, &held, &after})
            outbox.add(*a);
        const SendSummary round = outbox.send(pupil);
        EXPECT_EQ(round.sent, 2);
        EXPECT_EQ(round.quarantined, 3);
        EXPECT_EQ(outbox.pendingCount(), 0);
        EXPECT_EQ(outbox.quarantineCount(), 3);
        // Keyed by login, which each attempt here has to itself, so the checks do not depend on
        // the order of the quarantine.
        std::map<QString, QString> reasons;
        for (const Quarantined& q : local.quarantined())
            reasons[q.attempt.login] = q.reason;
        EXPECT_TRUE(reasons[QStringLiteral("refused-time")].contains(QStringLiteral("attempts_check")))
            << reasons[QStringLiteral("refused-time")].toStdString();
        EXPECT_TRUE(reasons[QStringLiteral("refused-nul")].contains(QStringLiteral("NUL")));
        // Compared whole: the trigger's message must reach the teacher word for word, without a
        // prefix of the driver's.
        EXPECT_EQ(reasons[QStringLiteral("held-by-admin")], QStringLiteral("not from this room"));
    }
    EXPECT_EQ(countOf(teacher, QStringLiteral("sent-before")), 1);
    EXPECT_EQ(countOf(teacher, QStringLiteral("sent-after")), 1);
    EXPECT_EQ(countOf(teacher, QStringLiteral("held-by-admin")), 0);

    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    {
        // The inner block closes the file, which writes out what QFile still buffers, before the
        // tool is started to read it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[results]\nstore=postgresql\nconnection=\"" + pupil.toUtf8() + "\"\n");
    }
    // The same settings and local file for each of the three commands below, so they work on the
    // quarantine the outbox just filled.
    const QStringList source = {QStringLiteral("--settings"), ini, QStringLiteral("--database"), file};
    ToolRun status = runTool(QStringList{QStringLiteral("status")} + source);
    EXPECT_TRUE(status.out.contains(QStringLiteral("Ждут отправки: 0\nНа карантине (сервер не принял): 3\n")))
        << status.out.toStdString();
    ToolRun list = runTool(QStringList{QStringLiteral("quarantine")} + source);
    EXPECT_EQ(list.code, 0);
    EXPECT_TRUE(list.out.contains(held.id.toString(QUuid::WithoutBraces) + u' '));
    EXPECT_TRUE(list.out.contains(QStringLiteral(": not from this room\n"))) << list.out.toStdString();
    EXPECT_TRUE(list.out.endsWith(QStringLiteral("На карантине: 3\n")));

    // The administrator lifts the refusal; the teacher sends them again, and only that one passes.
    adminSql(
        QStringLiteral("DROP TRIGGER test_refuse ON quiz.attempts; DROP FUNCTION quiz.test_refuse();\n"));
    // All three go back into the queue, and a round is sent at once. The held one passes now; the
    // backward time and the NUL are refused again, hence 1 sent and 2 in quarantine. The command
    // still ends with 0, as the round itself went through.
    ToolRun retry = runTool(QStringList{QStringLiteral("quarantine"), QStringLiteral("--retry")} + source);
    EXPECT_EQ(retry.code, 0) << retry.out.toStdString();
    EXPECT_TRUE(
        retry.out.endsWith(QStringLiteral("Снова в очереди: 3\nОтправлено попыток: 1. На карантине: 2.\n")))
        << retry.out.toStdString();
    EXPECT_EQ(countOf(teacher, QStringLiteral("held-by-admin")), 1);
    EXPECT_EQ(countOf(teacher, QStringLiteral("sent-before")), 1) << "nothing is sent twice";
}

// The local store does not take the attempt (here its folder cannot be made): it goes to the
// server all the same, and the failure is counted.
TEST_F(Server, AnAttemptTheLocalStoreDoesNotTakeIsSentStraightToTheServer)
{
    QTemporaryDir dir;
    // An ordinary file where the path needs a folder. Making a folder below it fails for any user,
    // root included, which a folder with its write permission taken away would not ensure.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings s;
    s.store = StoreKind::Postgresql;
    s.connection = pupil;
    s.localFile = dir.filePath(QStringLiteral("blocker/velt/results.sqlite"));
    Recorder r(s, {QStringLiteral("homeless"), QStringLiteral("Без Дома"), QStringLiteral("pc2")});
    r.attemptStarted(QStringLiteral("/srv/q/tovi.rec"));
    r.questionRead(1, 1, QByteArray(640, '\1'));
    r.questionAnswered(1, true);
    r.attemptFinished(1, 1, 5);
    // With no local copy to fall back on, this wait is what shows the attempt got through: it
    // would be lost if the send failed.
    within("the recorder's sending", [&] { r.waitForSending(); });
    EXPECT_EQ(countOf(teacher, QStringLiteral("homeless")), 1);
    // There is no store to count the failure in, so the Recorder counts it itself, unlike a failed
    // send, which is left to the store.
    EXPECT_GE(r.failures(), 1);
}

// Whatever the server does (here: it holds every row for a long time), the program ends within
// seconds of its last window, and what was not sent stays pending, nothing sent twice.
TEST_F(Server, TheProgramEndsWithinSecondsWhenTheServerStopsAnswering)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray record(640, '\1');
    struct Case
    {
        // One way for a send to be slow: how long the server holds each row, and how many attempts
        // wait in front of the new one.
        const char* login;
        double secondsPerRow;
        int pending; // left by earlier runs
    };
    // A send stuck on one row, and a long round of many quick ones.
    for (const Case c : {Case{"stuck", 25, 0}, Case{"slow", 0.02, 1000}}) {
        SCOPED_TRACE(c.login);
        const QString login = QString::fromLatin1(c.login);
        // A folder in memory, so that adding a thousand attempts one by one does not wait for a
        // disk.
        QTemporaryDir dir(QStringLiteral("/dev/shm/quiz-outbox-XXXXXX"));
        ASSERT_TRUE(dir.isValid());
        Settings s;
        s.store = StoreKind::Postgresql;
        s.connection = pupil;
        s.localFile = dir.filePath(QStringLiteral("results.sqlite"));
        // The backlog is written, and its store closed, before the Recorder opens the file, as if
        // earlier runs had left it.
        if (c.pending > 0) {
            LocalStore local(s.localFile);
            for (int k = 0; k < c.pending; ++k) {
                // Minutes 0 to 59 again and again, so many attempts share a start time; they are
                // told apart by their ids.
                Attempt a = attemptWith({1, 2, 1}, {}, k % 60);
                a.login = login;
                a.fingerprint = sequenceHash(a.questions);
                a.mark = exam::markFor(2, 3); // figures that agree with the answers, as the server checks
                Outbox(local).add(a);
            }
        }
        // In place before the Recorder exists, since the send may begin as soon as the attempt is
        // finished.
        slowDown(login, c.secondsPerRow);
        Clock::time_point closed;
        {
            Recorder r(s, {login, QStringLiteral("Ученик"), QStringLiteral("pc1")});
            r.attemptStarted(QStringLiteral("/srv/q/tovi.rec"));
            r.questionRead(1, 1, record);
            // One question asked, none right, mark 2: the question was read and not answered.
            r.attemptFinished(1, 0, 2);
            // The window closes while the send is under way: the server sleeps in a row of it.
            const auto underWay = [] {
                // A row "t" means a pupil's session is asleep in the trigger right now. An error
                // from adminRows is another text and simply reads as "not yet".
                return adminRows(QStringLiteral("SELECT count(*) > 0 FROM pg_stat_activity "
                                                "WHERE usename = 'pupil1' AND wait_event = 'PgSleep'"),
                                 QStringLiteral("quiz")) == QStringList{QStringLiteral("t")};
            };
            bool sending = underWay();
            // Up to 200 tries with 50 ms between them, so ten seconds of waiting besides the
            // queries. If no sleeper shows up, the test says so, because closing too early would
            // prove nothing.
            for (int tries = 0; tries < 200 && !sending; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sending = underWay();
            }
            EXPECT_TRUE(sending);
            // Taken before finishUnfinished and read after the block, so the time covers both that
            // call and the Recorder's destructor, where an unfinished send would hold the program
            // up.
            closed = Clock::now();
            r.finishUnfinished();
        }
        const auto took = Clock::now() - closed;
        EXPECT_LT(took, std::chrono::seconds(6));
        // Before counting: it ends the sessions still asleep, so that no transaction can add a row
        // between the count on the server and the one in the local file.
        undoSlowDown(login);
        const int onServer = countOf(teacher, login);
        // A sum above the total would mean an attempt both committed and still pending, a sum
        // below it one that was lost. The + 1 is the attempt of this run.
        EXPECT_EQ(onServer + pendingIn(s.localFile), c.pending + 1) << "each attempt sent or pending";
        // If everything had arrived, the server would have been quick enough for the test to say
        // nothing about closing in the middle.
        EXPECT_LT(onServer, c.pending + 1) << "the round was cut short";
    }
}

TEST_F(Server, AbsurdTextsAreCutBeforeSendingAndRefusedByTheServer)
{
    Attempt a = attemptWith({1});
    // Far beyond what the columns take; the writer has to shorten both texts, or the server would
    // refuse the attempt.
    a.login = QString(100'000, u'x');
    a.questions[0].firstLine = QString(10'000, u'y');
    a.fingerprint = sequenceHash(a.questions);
    a.mark = 5;
    sendToServer(pupil, a);
    const std::vector<Attempt> all = ServerReader(teacher).attempts();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Attempt& x) { return x.id == a.id; });
    ASSERT_NE(it, all.end());
    // The last place goes to an ellipsis (U+2026), so the result is exactly the limit long:
    // kMaxNameLength - 1 characters and the sign. A reader can see that something was cut.
    EXPECT_EQ(it->login, QString(kMaxNameLength - 1, u'x') + QChar(0x2026));
    EXPECT_EQ(it->questions.at(0).firstLine, QString(kMaxLineLength - 1, u'y') + QChar(0x2026));

    // Written around the program, with the pupils' rights.
    const QString insert = QStringLiteral(
        "INSERT INTO quiz.attempts (id, login, full_name, host, started_at, ended_at, "
        "questions_folder, fingerprint, asked, right_count, finished) VALUES (gen_random_uuid(), "
        "%1, 'x', 'x', now(), now(), 'x', 'x', 0, 0, true)"); // no questions: no answer rows, no mark
    // The edge from both sides: 256 characters are taken and 257 refused by the column's check, so
    // the limit also holds for a client that does not cut.
    EXPECT_EQ(asRole(pupil, insert.arg(QStringLiteral("repeat('x', 256)"))), QString());
    EXPECT_TRUE(asRole(pupil, insert.arg(QStringLiteral("repeat('x', 257)")))
                    .contains(QStringLiteral("attempts_login_check")));
}

// The school's server in one command: run by a database owner that is no superuser, it makes a
// database in which the judge and the pupils' computers can add attempts and a teacher reads
// them with a connection of their own; a refused role is told what to do.
TEST_F(Server, SetupServerMakesADatabaseEveryRoleCanUse)
{
    QTemporaryDir dir;
    const QString port = stateValue("port");
    const QString db = QStringLiteral("quiz_setup");
    // The login roles' passwords, for any database of the server.
    QFile given(stateValue("dir") + QStringLiteral("/pgpass"));
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    QByteArray lines = given.readAll().replace(":quiz:", ":*:");
    lines += "127.0.0.1:" + port.toLatin1() + ":*:setupowner:owner-pw\n";
    const QString passfile = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
        // On Unix libpq ignores a password file that the group or others can access, so without
        // this the logins would fail for want of a password.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Clears what an interrupted run may have left. The database goes first, because a role that
    // owns one cannot be dropped.
    adminSql(QStringLiteral("DROP DATABASE IF EXISTS quiz_setup;\nDROP ROLE IF EXISTS setupowner;\n"
                            "CREATE ROLE setupowner LOGIN CREATEDB CREATEROLE PASSWORD 'owner-pw';\n"));
    const QString base = QStringLiteral("host=127.0.0.1 port=%1 passfile=%2 ").arg(port, passfile);
    auto as = [&](const char* role) {
        return base + QStringLiteral("dbname=%1 user=%2").arg(db, QLatin1StringView(role));
    };
    // Runs the tool apart from the tester's own setup: PGSERVICEFILE points to a file that does
    // not exist unless one is given, and PGPASSWORD is removed because libpq would prefer it to
    // the password file. Returns exit code, standard output and standard error.
    auto tool = [&](const QStringList& args, const QString& serviceFile = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGSERVICEFILE"),
                   serviceFile.isEmpty() ? dir.filePath(QStringLiteral("none")) : serviceFile);
        env.remove(QStringLiteral("PGPASSWORD"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL), args);
        p.waitForFinished(60000);
        return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                          QString::fromUtf8(p.readAllStandardError())};
    };

    const QStringList setup{QStringLiteral("setup-server"),
                            QStringLiteral("--server"),
                            base + QStringLiteral("user=setupowner"),
                            QStringLiteral("--dbname"),
                            db,
                            QStringLiteral("--host"),
                            QStringLiteral("db.school"),
                            QStringLiteral("--network"),
                            QStringLiteral("192.168.1.0/24")};
    const auto [code, out, err] = tool(setup);
    ASSERT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("База quiz_setup создана.\nСхема результатов создана (версия 4).\n")))
        << out.toStdString();
    EXPECT_TRUE(
        out.contains(QStringLiteral("hostssl  quiz_setup  +quiz_teacher  192.168.1.0/24  scram-sha-256")));
    EXPECT_TRUE(out.contains(QStringLiteral("connection=host=db.school dbname=quiz_setup user=room12judge")));
    // The same command again must change nothing and still succeed: its output starts with the
    // version and has no line about making anything.
    const auto [again, againOut, againErr] = tool(setup);
    EXPECT_EQ(again, 0) << againErr.toStdString();
    EXPECT_TRUE(againOut.startsWith(QStringLiteral("Схема результатов: версия 4.\n")))
        << againOut.toStdString();

    // The judge and a computer without one add attempts.
    Attempt byPupil = attemptWith({1, 1});
    byPupil.login = QStringLiteral("setup-pupil");
    byPupil.fingerprint = sequenceHash(byPupil.questions);
    byPupil.mark = 5;
    // A copy, so it needs an id of its own: with the same id the server would take it for an
    // attempt it already has and leave it alone. The times move on ten minutes to keep the order.
    Attempt byJudge = byPupil;
    byJudge.id = QUuid::createUuid();
    byJudge.started = byJudge.started.addSecs(600);
    byJudge.ended = byJudge.started.addSecs(60);
    byJudge.testSha256 = QString(64, u'e');
    sendToServer(as("pupil1"), byPupil);
    sendToServer(as("judge1"), byJudge);

    // A server left at version 3 with these attempts in it: brought forward, they ran under no
    // options and did not end by time, and attempts that did say so.
    adminSql(QStringLiteral("\\c quiz_setup\nALTER TABLE quiz.attempts DROP COLUMN exam_options, DROP COLUMN "
                            "ended_by_time;\nUPDATE quiz.schema_version SET version = 3;\n"));
    // The run has one step to make, from 3 to 4. The rows sent above are in the tables while the
    // columns are added, so the step is tried on a database in use and not on an empty one.
    const auto [migrated, migratedOut, migratedErr] = tool(setup);
    EXPECT_EQ(migrated, 0) << migratedErr.toStdString();
    EXPECT_TRUE(migratedOut.startsWith(
        QStringLiteral("Схема приведена к версии 4 (migrate-4.sql).\nСхема результатов: версия 4.\n")))
        << migratedOut.toStdString();
    // Question 2 is passed over, so 1 of 2 and mark 2. Its start follows the judge's attempt by
    // ten minutes.
    Attempt timed = attemptWith({1, 0});
    timed.login = QStringLiteral("setup-pupil");
    timed.started = byJudge.started.addSecs(600);
    timed.ended = timed.started.addSecs(60);
    timed.fingerprint = sequenceHash(timed.questions);
    timed.mark = 2;
    timed.examOptions = QStringLiteral("draw=2 time=1");
    timed.endedByTime = true;
    sendToServer(as("pupil1"), timed);
    // The copy is made inside the call so that the attempt above keeps its id and times. The two
    // timed attempts and the two before them make the four listed below.
    sendToServer(as("judge1"), [&] {
        Attempt t = timed;
        t.id = QUuid::createUuid();
        t.started = t.started.addSecs(600);
        t.ended = t.started.addSecs(60);
        return t;
    }());

    // A classroom computer's settings name the pupils' role; the teacher's own service names theirs.
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[results]\nstore=postgresql\nconnection=%1\n").arg(as("pupil1")).toUtf8());
    }
    const QString service = dir.filePath(QStringLiteral("pg_service.conf"));
    {
        QFile f(service);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[quiz]\nhost=127.0.0.1\nport=%1\ndbname=%2\nuser=teacher1\npassfile=%3\n")
                    .arg(port, db, passfile)
                    .toUtf8());
    }
    // No --server here. With the service file the list is read as teacher1; in the refusals below
    // the same arguments without it fall back to the settings' pupil1. The service is therefore
    // preferred to the settings' connection.
    const QStringList list{QStringLiteral("list"), QStringLiteral("--settings"), ini,
                           QStringLiteral("--pupil"), QStringLiteral("setup-pupil")};
    const auto [listed, listOut, listErr] = tool(list, service);
    EXPECT_EQ(listed, 0) << listErr.toStdString();
    EXPECT_TRUE(listOut.endsWith(QStringLiteral("Попыток: 4\n"))) << listOut.toStdString();
    // Mark 2 and the note that time ran out, for the two timed attempts alone; the two brought
    // forward from version 3 must show neither note nor options.
    EXPECT_EQ(listOut.count(QStringLiteral("2, время вышло")), 2) << listOut.toStdString();
    EXPECT_EQ(listOut.count(QStringLiteral("условия: draw=2 time=1")), 2);
    EXPECT_EQ(listOut.count(QStringLiteral("условия")), 2) << "the older rows ran under none";

    // Refused: the pupils' role, which may not read, a role with no password on this computer or
    // a wrong one, and a database the server has not. The same whatever language the server
    // speaks: they are told apart by the server's codes, not its words.
    const QString wrongPasswords = dir.filePath(QStringLiteral("wrong-pgpass"));
    {
        QFile f(wrongPasswords);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("127.0.0.1:" + port.toLatin1() + ":*:teacher1:not-the-password\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // Connects as teacher1 with a password file and database of the caller's choice, so a missing
    // password, a wrong one and a missing database can each be tried alone.
    const auto teacherWith = [&](const QString& passfile, const QString& dbname) {
        return list + QStringList{QStringLiteral("--server"),
                                  QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=teacher1 passfile=%3")
                                      .arg(port, dbname, passfile)};
    };
    const QString advice = QStringLiteral("Используйте свою роль: роль учителя в группе quiz_teacher");
    // Arguments, how the error has to start, and the advice it has to contain. The four refusals
    // of a role share one advice; the missing database gets another, as setting it up is the cure.
    const struct
    {
        QStringList args;
        QString start;
        QString then;
    } refusals[] = {
        {list, QStringLiteral("quiz-results: сервер не даёт роли «pupil1» читать результаты ("), advice},
        {teacherWith(dir.filePath(QStringLiteral("none")), db),
         QStringLiteral("quiz-results: сервер не даёт роли «teacher1» читать результаты ("), advice},
        {teacherWith(wrongPasswords, db),
         QStringLiteral("quiz-results: сервер не даёт роли «teacher1» читать результаты ("), advice},
        {QStringList{QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--settings"), ini},
         QStringLiteral("quiz-results: сервер не даёт роли «pupil1» читать результаты ("), advice},
        {teacherWith(passfile, QStringLiteral("nodb")),
         QStringLiteral("quiz-results: на сервере нет базы результатов ("),
         QStringLiteral("Её создаёт quiz-results setup-server")},
    };
    const QString russian = stateValue("messages_locale");
    ASSERT_FALSE(russian.isEmpty()) << "the test server has no Russian locale (Debian package locales)";
    for (const QString& language : {QStringLiteral("C"), russian}) {
        SCOPED_TRACE(language.toStdString());
        // Set for the whole server: a refused login is worded before any database's settings apply.
        adminSql(
            QStringLiteral("ALTER SYSTEM SET lc_messages = '%1';\nSELECT pg_reload_conf();\n").arg(language));
        // Taken by new sessions once the server has read it again: a failed division until then.
        const QString check =
            QStringLiteral("SELECT 1 / (current_setting('lc_messages') = '%1')::int").arg(language);
        QString notYet = asRole(as("teacher1"), check);
        // A reload is only a signal, and the server takes it up in its own time. 100 tries at 50
        // ms give it about five seconds.
        for (int i = 0; i < 100 && !notYet.isEmpty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            notYet = asRole(as("teacher1"), check);
        }
        ASSERT_EQ(notYet, QString());
        for (const auto& r : refusals) {
            SCOPED_TRACE(r.args.join(u' ').toStdString());
            const auto [refused, refusedOut, refusedErr] = tool(r.args);
            EXPECT_EQ(refused, 1);
            EXPECT_TRUE(refusedErr.startsWith(r.start)) << refusedErr.toStdString();
            EXPECT_TRUE(refusedErr.contains(r.then)) << refusedErr.toStdString();
            // A refused reader must not be told that nobody has finished, which is what an empty
            // list would say.
            EXPECT_FALSE(refusedErr.contains(QStringLiteral("никто не закончил")));
        }
    }
    // The setting holds for the whole server, beyond this test's database, and other tests look
    // for English messages such as "permission denied".
    adminSql(QStringLiteral("ALTER SYSTEM RESET lc_messages;\nSELECT pg_reload_conf();\n"));

    // status says whether the server it names answers.
    const auto [status, statusOut, statusErr] =
        tool({QStringLiteral("status"), QStringLiteral("--settings"), ini, QStringLiteral("--database"),
              dir.filePath(QStringLiteral("local.sqlite"))});
    EXPECT_EQ(status, 0) << statusErr.toStdString();
    EXPECT_TRUE(statusOut.contains(QStringLiteral("Сервер отвечает: подключение есть.\n")))
        << statusOut.toStdString();
    // A server that answers and refuses is told apart from one that is down.
    const struct
    {
        QString connection;
        QString said;
    } unwell[] = {
        {as("pupil1").replace(QStringLiteral("dbname=quiz_setup"), QStringLiteral("dbname=nodb")),
         QStringLiteral("Сервер отвечает, но базы результатов на нём нет")},
        {as("nosuchrole"), QStringLiteral("Сервер отвечает, но не принимает эту роль: ")},
        {as("pupil1").replace(QStringLiteral("port=") + port, QStringLiteral("port=1")),
         QStringLiteral("Сервер не отвечает: ")},
    };
    for (const auto& u : unwell) {
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(
                QStringLiteral("[results]\nstore=postgresql\nconnection=%1\n").arg(u.connection).toUtf8());
        }
        const auto [code, out, err] =
            tool({QStringLiteral("status"), QStringLiteral("--settings"), ini, QStringLiteral("--database"),
                  dir.filePath(QStringLiteral("local.sqlite"))});
        EXPECT_TRUE(out.contains(u.said)) << u.connection.toStdString() << "\n" << out.toStdString();
    }

    // FORCE ends sessions still connected to the database, which would otherwise keep it from
    // being dropped. Its owner can go only after it.
    adminSql(QStringLiteral("DROP DATABASE quiz_setup WITH (FORCE);\nDROP ROLE setupowner;\n"));
}

namespace {

// What a program and a teacher meet in a results database: its version, the columns, the
// constraints (a check added to rows already there is not validated against them, and says so:
// that is left out), indexes, triggers, functions and the roles' rights.
const char* const kDescribeSchema = R"(
SELECT line FROM (
    SELECT 'version ' || version AS line FROM quiz.schema_version
    UNION ALL
    SELECT format('column %s.%s %s %s %s', table_name, column_name, data_type, is_nullable, column_default)
        FROM information_schema.columns WHERE table_schema = 'quiz'
    UNION ALL
    SELECT format('constraint %s %s %s', conrelid::regclass, conname,
                  replace(pg_get_constraintdef(oid), ' NOT VALID', ''))
        FROM pg_constraint WHERE connamespace = 'quiz'::regnamespace
    UNION ALL
    SELECT 'index ' || indexdef FROM pg_indexes WHERE schemaname = 'quiz'
    UNION ALL
    SELECT 'trigger ' || pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
        WHERE NOT t.tgisinternal AND c.relnamespace = 'quiz'::regnamespace
    UNION ALL
    SELECT 'function ' || pg_get_functiondef(oid) FROM pg_proc WHERE pronamespace = 'quiz'::regnamespace
    UNION ALL
    SELECT format('grant %s on %s to %s', privilege_type, table_name, grantee)
        FROM information_schema.table_privileges WHERE table_schema = 'quiz' AND grantee <> 'migrateowner'
    UNION ALL
    SELECT format('grant %s (%s) on %s to %s', privilege_type, column_name, table_name, grantee)
        FROM information_schema.column_privileges WHERE table_schema = 'quiz' AND grantee <> 'migrateowner'
    UNION ALL
    SELECT format('grant %s on function %s to %s', privilege_type, routine_name, grantee)
        FROM information_schema.routine_privileges WHERE routine_schema = 'quiz' AND grantee <> 'migrateowner'
    UNION ALL
    SELECT format('schema usage %s %s', r, has_schema_privilege(r, 'quiz', 'USAGE'))
        FROM unnest(ARRAY['quiz_pupil', 'quiz_judge', 'quiz_teacher', 'public']) r
) lines ORDER BY line;
)";

// A file that cannot be opened gives the same empty string as an empty one; the caller stops the
// test on either.
QString readText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// A database the first release made, with its results in it, brought forward by setup-server
// (however many steps that now takes): it ends as one made today, and its results read as before.
TEST_F(Server, SetupServerBringsAnOldDatabaseForwardKeepingItsResults)
{
    QTemporaryDir dir;
    const QString port = stateValue("port");
    QFile given(stateValue("dir") + QStringLiteral("/pgpass"));
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    const QString passfile = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As in the test before: any database for the known roles, and one line more for the owner
        // made below.
        f.write(given.readAll().replace(":quiz:", ":*:") + "127.0.0.1:" + port.toLatin1() +
                ":*:migrateowner:owner-pw\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString fixture = readText(QStringLiteral(QUIZ_TEST_DATA "/results-server-1.sql"));
    ASSERT_FALSE(fixture.isEmpty());
    adminSql(QStringLiteral("DROP DATABASE IF EXISTS quiz_old WITH (FORCE);\n"
                            "DROP DATABASE IF EXISTS quiz_new WITH (FORCE);\n"
                            "DROP ROLE IF EXISTS migrateowner;\n"
                            "CREATE ROLE migrateowner LOGIN CREATEDB CREATEROLE PASSWORD 'owner-pw';\n"
                            "CREATE DATABASE quiz_old OWNER migrateowner;\n"));
    // Made by its owner, and written to as the quiz computers wrote then.
    ASSERT_EQ(
        adminRows(
            QStringLiteral("SET ROLE migrateowner;\n") + fixture +
                QStringLiteral(
                    "RESET ROLE;\nSET SESSION AUTHORIZATION pupil1;\n"
                    "INSERT INTO quiz.attempts (id, login, full_name, host, pupil_name, pupil_class, "
                    "started_at, ended_at, questions_folder, fingerprint, asked, right_count, mark, "
                    "finished) VALUES ('0b9e5a3c-5d34-4c1e-9a55-1f8d4b1a2c01', 'ivanova', "
                    "'Иванова Мария', 'room12-pc3', 'Иванова Мария', '7Б', "
                    "'2026-03-02 09:00:00+03', '2026-03-02 09:12:00+03', '/srv/quiz/7b', "
                    "'fingerprint-1', 2, 1, 3, true);\n"
                    "INSERT INTO quiz.answers VALUES "
                    "('0b9e5a3c-5d34-4c1e-9a55-1f8d4b1a2c01', 1, 1, 'h1', 'Столица Франции?', 2, 2, true), "
                    "('0b9e5a3c-5d34-4c1e-9a55-1f8d4b1a2c01', 2, 2, 'h2', '2 + 2 = ?', 1, 3, false);\n"),
            QStringLiteral("quiz_old")),
        QStringList());

    // Runs the command as the owner, who is no superuser. The exit code is checked with EXPECT,
    // since an ASSERT cannot leave a lambda that returns a string.
    const auto setup = [&](const char* database) {
        QProcess p;
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL),
                {QStringLiteral("setup-server"), QStringLiteral("--server"),
                 QStringLiteral("host=127.0.0.1 port=%1 passfile=%2 user=migrateowner").arg(port, passfile),
                 QStringLiteral("--dbname"), QString::fromLatin1(database)});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    EXPECT_TRUE(setup("quiz_old").contains(QStringLiteral("Схема приведена к версии 2 (migrate-2.sql).\n")));
    // Made by the same command from nothing, so it shows what a database of today looks like. No
    // list of expected columns has to be kept up by hand.
    setup("quiz_new");
    const QStringList migrated = adminRows(QString::fromLatin1(kDescribeSchema), QStringLiteral("quiz_old"));
    const QStringList fresh = adminRows(QString::fromLatin1(kDescribeSchema), QStringLiteral("quiz_new"));
    // If the query failed, both sides would hold the same one line with the error and compare
    // equal. More than 50 lines shows that a schema was really described.
    ASSERT_GT(fresh.size(), 50) << fresh.join(u'\n').toStdString();
    // The difference is taken in both directions and kept apart, so a failure tells whether a step
    // left something old behind or did not make something new.
    QStringList onlyMigrated, onlyFresh;
    for (const QString& line : migrated)
        if (!fresh.contains(line))
            onlyMigrated << line;
    for (const QString& line : fresh)
        if (!migrated.contains(line))
            onlyFresh << line;
    EXPECT_EQ(onlyMigrated, QStringList());
    EXPECT_EQ(onlyFresh, QStringList());

    // The old results, as a teacher reads them now, next to one the pupils' computers send now.
    const QString teacherConnection =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=quiz_old user=teacher1 passfile=%2")
            .arg(port, passfile);
    // Sent with the pupils' role to the migrated database, which shows that its rights and checks
    // work for today's program as well as looking the same.
    Attempt now = attemptWith({1, 1});
    now.login = QStringLiteral("petrov");
    now.fingerprint = sequenceHash(now.questions);
    now.mark = 5;
    sendToServer(
        QStringLiteral("host=127.0.0.1 port=%1 dbname=quiz_old user=pupil1 passfile=%2").arg(port, passfile),
        now);
    QProcess list;
    list.start(QStringLiteral(QUIZ_RESULTS_TOOL),
               {QStringLiteral("list"), QStringLiteral("--server"), teacherConnection});
    list.waitForFinished(60000);
    const QString listed = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Иванова Мария"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("7Б"))) << listed.toStdString();
    EXPECT_TRUE(listed.endsWith(QStringLiteral("Попыток: 2\n"))) << listed.toStdString();
    const std::vector<Attempt> read = ServerReader(teacherConnection).attempts();
    const auto old = std::find_if(read.begin(), read.end(),
                                  [](const Attempt& a) { return a.login == QStringLiteral("ivanova"); });
    ASSERT_NE(old, read.end());
    EXPECT_EQ(old->pupilClass, QStringLiteral("7Б"));
    // Read as it was stored. 1 right of 2 would give 2 by the rule the server checks now, so a 3
    // here shows that bringing the database forward does not work old marks out again.
    EXPECT_EQ(old->mark, 3);
    ASSERT_EQ(old->questions.size(), 2u);
    EXPECT_EQ(old->questions[0].firstLine, QStringLiteral("Столица Франции?"));
    // The stored row holds 1 and then 3: the right answer first, the pupil's second. Reading 1
    // here would mean that the two had changed places.
    EXPECT_EQ(old->questions[1].answer, 3);
    EXPECT_TRUE(old->testSha256.isEmpty()) << "recorded before tests were told apart";

    adminSql(QStringLiteral("DROP DATABASE quiz_old WITH (FORCE);\nDROP DATABASE quiz_new WITH (FORCE);\n"
                            "DROP ROLE migrateowner;\n"));
}

// The server's checks look each row's attempt up by its id. In a database whose tables were
// analysed while empty, as a new one's or one just cleared are, the plans a connection caches at
// its first rows would read the whole table for every later lookup: the send slows down as the
// table grows, and a round of a busy room outlasts the time limits.
TEST_F(Server, AnEmptyAnalysedTableIsNotReadWholeForEachRowSent)
{
    QTemporaryDir dir;
    const QString db = QStringLiteral("quiz_plans");
    QFile given(stateValue("dir") + QStringLiteral("/pgpass"));
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    const QString passfile = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passfile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(given.readAll().replace(":quiz:", ":*:"));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // The tables have to be made in the new database, hence the \c in front: without it the two
    // files would run in the one the script connects to.
    QByteArray sql = "DROP DATABASE IF EXISTS quiz_plans WITH (FORCE);\nCREATE DATABASE quiz_plans;\n"
                     "\\c quiz_plans\n";
    for (const char* name : {"/schema.sql", "/roles.sql"}) {
        QFile f(QStringLiteral(QUIZ_SQL_FOLDER) + QLatin1StringView(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        sql += f.readAll() + '\n';
    }
    // Run last, when the tables exist and hold nothing, so the planner's statistics are those of
    // the situation described above.
    adminSql(QString::fromUtf8(sql + "ANALYZE quiz.attempts, quiz.answers;\n"));
    auto as = [&](const char* role) {
        return QStringLiteral("host=127.0.0.1 port=%1 passfile=%2 dbname=%3 user=%4")
            .arg(stateValue("port"), passfile, db, QLatin1StringView(role));
    };

    // Three answers to an attempt make 120 answer rows. Reading the whole attempts table once for
    // each attempt, or for each answer, would bring the count to 40 or more, clear of the two
    // reads that belong to making the schema.
    constexpr int kAttempts = 40;
    {
        LocalStore local(dir.filePath(QStringLiteral("results.sqlite")));
        Outbox outbox(local);
        std::vector<Attempt> attempts;
        for (int i = 0; i < kAttempts; ++i) {
            Attempt a = attemptWith({1, 2, 1}, {}, i);
            a.fingerprint = sequenceHash(a.questions);
            a.mark = exam::markFor(static_cast<std::uint16_t>(a.right), static_cast<std::uint16_t>(a.asked));
            attempts.push_back(a);
        }
        // Added in one call and sent in one round over one connection, since it is the plans a
        // connection keeps from its first rows that matter here.
        outbox.add(attempts);
        EXPECT_EQ(outbox.send(as("pupil1")).sent, kAttempts);
    }
    // The server's counts arrive once the sender's session has ended.
    int lookups = 0, scans = -1;
    // Up to 100 tries at 100 ms, about ten seconds. The loop ends when the index lookups have
    // arrived; the whole-table reads are asked for in the same pass, right after them.
    for (int tries = 0; tries < 100 && lookups < kAttempts; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        asRole(as("teacher1"),
               QStringLiteral("SELECT coalesce(idx_scan, 0) FROM pg_stat_user_tables WHERE relid = "
                              "'quiz.attempts'::regclass"),
               &lookups);
        asRole(as("teacher1"),
               QStringLiteral(
                   "SELECT seq_scan FROM pg_stat_user_tables WHERE relid = 'quiz.attempts'::regclass"),
               &scans);
    }
    // Shows that the lookups really happened and that the figures have arrived. Without it a low
    // number of whole-table reads could just mean that nothing had been counted yet.
    EXPECT_GE(lookups, kAttempts);
    // (The schema's making reads the empty table twice: an index built, a foreign key checked.)
    EXPECT_LT(scans, kAttempts) << "whole-table reads of the attempts for " << kAttempts << " attempts sent";
    adminSql(QStringLiteral("DROP DATABASE quiz_plans WITH (FORCE);\n"));
}

namespace {

// A one-question test, its right answer the first.
QByteArray oneQuestion()
{
    QByteArray file;
    file += bytesOf(question({QStringLiteral("Вопрос"), QStringLiteral("строка")},
                             {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                              QStringLiteral("четыре"), QStringLiteral("пять")},
                             1));
    return file;
}

// Goes through the judge's protocol in order: Open and its reply, Next for the question, an Answer
// that quotes the number the question came with, and Next again, when the test's one question is
// used up. The ASSERT ends this helper only, so the caller has to see for itself that an attempt
// was kept.
void playOneAttempt(const QString& socket)
{
    judge::Client c(socket);
    c.send(judge::Type::Open);
    c.reply();
    const judge::Message first = c.ask(judge::Type::Next);
    ASSERT_EQ(first.type, judge::Type::Question);
    c.ask(judge::Type::Answer, 1, first.asked);
    c.ask(judge::Type::Next);
}

// The judge role's line of the test server's password file, in a file of its own.
QString judgePassLine()
{
    // Gives a null string if the file or the line is missing. The user stands between colons in a
    // password file, so ":judge1:" finds the field and not part of another name.
    QFile given(stateValue("dir") + QStringLiteral("/pgpass"));
    if (!given.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : given.readAll().split('\n'))
        if (line.contains(":judge1:"))
            return QString::fromUtf8(line) + u'\n';
    return QString();
}

// Replaces the text and then sets the permissions, after closing, so the same file can be written
// again with other rights, as the status test does for each case.
void writeFile(const QString& name, const QString& text, QFile::Permissions mode)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(mode);
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// What the judge kept before the settings named a server goes there once a reload names one;
// a password file libpq ignores (group-readable) keeps it pending, and the timer sends it once
// the file is right, with no attempt to prompt it.
TEST_F(Server, TheJudgeSendsWhatItKeptBeforeAServerWasNamedOnItsTimer)
{
    QTemporaryDir dir;
    const QString passFile = dir.filePath(QStringLiteral("judge.pgpass"));
    // The right password under the wrong permissions (0640): libpq leaves the file unread, so the
    // judge will have no password to log in with.
    writeFile(passFile, judgePassLine(), kOwnerOnly | QFile::ReadGroup);
    // Starts the judge with no [results] section, a retry every 200 ms so that the timer comes
    // round within the test, and the password file in its environment, which cannot be changed
    // once it runs.
    judge::JudgeProcess judge(
        oneQuestion(), {}, "attempts=0",
        {QStringLiteral("QUIZ_TEST_RETRY_MS=200"), QStringLiteral("PGPASSFILE=") + passFile});
    playOneAttempt(judge.socket());
    std::vector<Attempt> kept;
    {
        LocalStore store(judge.store());
        // The judge writes the attempt in its own process, so the test looks again every 20 ms
        // until it is there.
        within("the attempt kept", [&] {
            while (store.keptCount() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        kept = store.kept();
        EXPECT_EQ(Outbox(store).pendingCount(), 0) << "no server named yet";
    }
    ASSERT_EQ(kept.size(), 1u);

    // The attempts line is repeated unchanged, so the judge's log has to name exactly the two
    // results settings as changed.
    judge.writeSettings("attempts=0\n[results]\nstore=postgresql\nconnection=host=127.0.0.1 port=" +
                        stateValue("port").toUtf8() + " dbname=quiz user=judge1");
    judge.hangUp();
    ASSERT_TRUE(judge.logs(QStringLiteral("changed: results/connection, results/store")))
        << judge.log().toStdString();
    // The warning is libpq's own, in the judge's log. It shows that the judge tried and why it
    // failed, so the 0 on the server below is not just a send that had yet to start.
    EXPECT_TRUE(judge.logs(QStringLiteral("has group or world access"))) << judge.log().toStdString();
    EXPECT_EQ(countOnServer(kept[0].id), 0);

    // Nothing else happens from here: no quiz, no reload. What arrives now was sent by the timer.
    QFile(passFile).setPermissions(kOwnerOnly);
    // A count of -1 from a query that failed also keeps the loop going, so a moment's trouble on
    // the server does not end the wait.
    within("the timer's sending", [&] {
        while (countOnServer(kept[0].id) != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    EXPECT_EQ(pendingIn(judge.store()), 0);
    LocalStore store(judge.store());
    EXPECT_EQ(store.keptCount(), 1) << "sent, and still in the judge's own store";
}

// status, as root, connects as the judge does: its account, its password file, its home.
TEST_F(Server, StatusAsRootNamesWhatKeepsTheJudgeFromTheServer)
{
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755); // the judge's account enters it
    const QString passFile = dir.filePath(QStringLiteral("judge.pgpass"));
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Copied at once, because getpwnam returns a pointer to storage that a later lookup may
    // overwrite.
    const uid_t nobodyUid = nobody->pw_uid;
    const QString connection =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=quiz user=judge1").arg(stateValue("port"));
    // One obstacle to a case, and none in the last: group-readable, owned by root, a certificate
    // that is not in the folder, all in order. The first expects two lines, the state of the file
    // and the refused login that follows from it.
    const struct
    {
        QFile::Permissions mode;
        bool judgesOwn;
        QString extra; // more of the connection string
        QStringList said;
    } cases[] = {
        {kOwnerOnly | QFile::ReadGroup,
         true,
         {},
         {QStringLiteral("открыт группе или всем (права 0640): libpq его не читает"),
          QStringLiteral("Сервер не принимает роль службы проверки: ")}},
        {kOwnerOnly, false, {}, {QStringLiteral("принадлежит root, а не nobody")}},
        {kOwnerOnly,
         true,
         QStringLiteral(" sslmode=verify-full sslrootcert=") + dir.filePath(QStringLiteral("ca.crt")),
         {QStringLiteral("Нет сертификата центра ") + dir.filePath(QStringLiteral("ca.crt"))}},
        {kOwnerOnly, true, {}, {QStringLiteral("Служба проверки подключается к серверу.\n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        writeFile(passFile, judgePassLine(), c.mode);
        // Needs root, like the command under test. The file goes to the judge's account or to root
        // for each case, and the ASSERT stops the test when it is run by someone else.
        ASSERT_EQ(::chown(QFile::encodeName(passFile).constData(), c.judgesOwn ? nobodyUid : 0, 0), 0);
        writeFile(ini,
                  QStringLiteral("[results]\nstore=postgresql\nconnection=%1%2\n").arg(connection, c.extra),
                  kOwnerOnly | QFile::ReadGroup | QFile::ReadOther);
        QProcess p;
        // The three variables put nobody, the test's password file and its folder in place of the
        // judge's account, file and home. PGPASSWORD is taken out, as it would let the login
        // succeed without the file.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIZ_TEST_JUDGE_USER"), QStringLiteral("nobody"));
        env.insert(QStringLiteral("QUIZ_TEST_JUDGE_PGPASS"), passFile);
        env.insert(QStringLiteral("QUIZ_TEST_JUDGE_HOME"), dir.path());
        env.remove(QStringLiteral("PGPASSWORD"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL),
                {QStringLiteral("status"), QStringLiteral("--settings"), ini, QStringLiteral("--database"),
                 dir.filePath(QStringLiteral("local.sqlite"))});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& s : c.said)
            EXPECT_TRUE(out.contains(s)) << out.toStdString();
        // Only the last case has the judge connecting. There the password file must not be
        // mentioned at all, so that a teacher is not sent looking for trouble where there is none.
        if (c.said.last().startsWith(QStringLiteral("Служба проверки подключается"))) {
            EXPECT_FALSE(out.contains(QStringLiteral("Файл паролей"))) << out.toStdString();
        }
    }
}

TEST_F(Server, SetupServerPrintsThePortItConnectedOnAndWhereTheCertificateGoes)
{
    QTemporaryDir dir;
    const QString port = stateValue("port");
    const QString passFile = dir.filePath(QStringLiteral("pgpass"));
    // The line names the server's real port, so the login works only if the tool connects with the
    // port it is given apart from the connection string.
    writeFile(passFile, QStringLiteral("127.0.0.1:%1:*:setupport:port-pw\n").arg(port), kOwnerOnly);
    adminSql(QStringLiteral("DROP DATABASE IF EXISTS quiz_port;\nDROP ROLE IF EXISTS setupport;\n"
                            "CREATE ROLE setupport LOGIN CREATEDB CREATEROLE PASSWORD 'port-pw';\n"));
    // The port given apart from the connection string, as an administrator would.
    const ToolRun run =
        runTool({QStringLiteral("setup-server"), QStringLiteral("--server"),
                 QStringLiteral("host=127.0.0.1 user=setupport passfile=") + passFile,
                 QStringLiteral("--port"), port, QStringLiteral("--dbname"), QStringLiteral("quiz_port"),
                 QStringLiteral("--host"), QStringLiteral("db.school")});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    for (const QString& line :
         {QStringLiteral(
              "connection=host=db.school dbname=quiz_port user=room12judge port=%1 sslmode=verify-full "
              "sslrootcert=/etc/velt/quiz-server-ca.crt\n")
              .arg(port),
          QStringLiteral("     db.school:%1:quiz_port:room12judge:…\n").arg(port),
          QStringLiteral("install -m 0600 -o velt-quiz -g velt-quiz /dev/null /etc/velt/judge.pgpass\n"),
          QStringLiteral("     port=%1\n").arg(port),
          QStringLiteral("     sslrootcert=/etc/velt/quiz-server-ca.crt\n")})
        EXPECT_TRUE(run.out.contains(line)) << line.toStdString() << "\n" << run.out.toStdString();
    // Port 0 cannot be connected to, so the command has to end with an error.
    EXPECT_NE(runTool({QStringLiteral("setup-server"), QStringLiteral("--port"), QStringLiteral("0")}).code,
              0);
    adminSql(QStringLiteral("DROP DATABASE quiz_port WITH (FORCE);\nDROP ROLE setupport;\n"));
}
