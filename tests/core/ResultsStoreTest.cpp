// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Recorder.h"
#include "core/results/Settings.h"
#include "core/runtime/Failures.h"
#include "support/Attempts.h"
#include "support/ChildProcess.h"
#include "support/Deadline.h"
#include "support/LogWatch.h"
#include "support/QtPrint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace results;

namespace {

// A full attempt with every field set, and a second one left unfinished.
Attempt fullAttempt()
{
    // The tests built on this attempt read questions[1], so it needs at least two questions.
    Attempt a = attemptWith({1, 0, 3}, {1, 2, 4});
    a.pupilName = QStringLiteral("Петрова Аня");
    a.pupilClass = QStringLiteral("7Б");
    // Cyrillic, guillemets, both kinds of quotes and a semicolon in one text: it comes back
    // unchanged only if it is bound as a value, not pasted into a statement, and if no step
    // narrows its encoding.
    a.questions[1].firstLine = QStringLiteral("Кто написал «Муму»? 'кавычки' \"и\" ;");
    // Taken after the change to the questions above, so the fingerprint belongs to the questions
    // as they are stored. A later edit of the questions has to stay above this line.
    a.fingerprint = sequenceHash(a.questions);
    // 64 characters is the length of a SHA-256 in hex, the form the Recorder test expects in this
    // field.
    a.testSha256 = QString(64, u'a');
    a.mark = 2;
    return a;
}

// Compares field by field, so one run shows every field that differs. A field added to Attempt is
// covered here only once it gets a line of its own.
void expectSame(const Attempt& got, const Attempt& want)
{
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.login, want.login);
    EXPECT_EQ(got.fullName, want.fullName);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.pupilName, want.pupilName);
    EXPECT_EQ(got.pupilClass, want.pupilClass);
    EXPECT_EQ(got.started, want.started);
    EXPECT_EQ(got.ended, want.ended);
    EXPECT_EQ(got.questionsFolder, want.questionsFolder);
    EXPECT_EQ(got.fingerprint, want.fingerprint);
    EXPECT_EQ(got.testSha256, want.testSha256);
    EXPECT_EQ(got.asked, want.asked);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.mark, want.mark);
    EXPECT_EQ(got.finished, want.finished);
    // A fatal check: it leaves this function before the loop can index past the end of a shorter
    // got.questions. The calling test goes on.
    ASSERT_EQ(got.questions.size(), want.questions.size());
    for (size_t i = 0; i < want.questions.size(); ++i) {
        SCOPED_TRACE(i);
        const AskedQuestion &g = got.questions[i], &w = want.questions[i];
        EXPECT_EQ(g.seq, w.seq);
        EXPECT_EQ(g.recordNo, w.recordNo);
        EXPECT_EQ(g.recordHash, w.recordHash);
        EXPECT_EQ(g.firstLine, w.firstLine);
        EXPECT_EQ(g.rightAnswer, w.rightAnswer);
        EXPECT_EQ(g.answer, w.answer);
        EXPECT_EQ(g.right, w.right);
    }
}

// Reads the number through a plain SQLite connection, so the answer does not depend on what
// LocalStore says of itself. Gives -1 when the file cannot be opened or the query yields no row.
int userVersion(const QString& file)
{
    int version = -1;
    {
        // The connection and its query live in this inner block because Qt wants no handle left in
        // use when removeDatabase is called. The same pattern returns in the tests below, each
        // with a connection name of its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return version;
}

// Has to return void, as ASSERT_TRUE leaves the function with a bare return.
void setUserVersion(const QString& file, int version)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("poke"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("poke"));
}

} // namespace

TEST(LocalStore, KeepsEveryFieldAndTellsKeptFromPending)
{
    QTemporaryDir dir;
    // Neither deep nor velt exists yet, so the store has to make both folders before it can make
    // the file.
    const QString file = dir.filePath(QStringLiteral("deep/velt/results.sqlite"));
    const Attempt a = fullAttempt();
    Attempt left = attemptWith({2});
    left.finished = false;
    // The mark is optional, and an unfinished attempt has none. Comparing it later proves that "no
    // mark" is read back as such and not as zero.
    left.mark.reset();
    {
        // This store is closed before anything is checked, so the attempts compared below come
        // from the file and not from memory.
        LocalStore store(file);
        EXPECT_EQ(store.schemaVersion(), LocalStore::kSchemaVersion);
        store.keep(a);
        // An Outbox is made anew over the store for each call. The pending attempt must therefore
        // live in the file: it is read back below through another Outbox over another store.
        results::Outbox(store).add(left);
    }
    // In Qt's permission bits 0x0070 is the group and 0x0007 everyone else. A file its owner alone
    // reads and writes has 0x6600, and 0x6600 & 0x0077 is 0; a group read bit, 0x0040, would make
    // the check fail.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0) << "the account's alone";
    EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).permissions() & 0x0077, 0);
    LocalStore store(file);
    const std::vector<Attempt> kept = store.kept();
    ASSERT_EQ(kept.size(), 1u);
    expectSame(kept[0], a);
    const std::vector<Attempt> pending = results::Outbox(store).pending();
    ASSERT_EQ(pending.size(), 1u);
    expectSame(pending[0], left);
    EXPECT_EQ(results::Outbox(store).pendingCount(), 1);

    results::Outbox(store).forget(a.id); // a kept attempt is not pending: it stays
    results::Outbox(store).forget(left.id);
    EXPECT_EQ(results::Outbox(store).pendingCount(), 0);
    EXPECT_EQ(store.kept().size(), 1u);
    // The second keep has to throw, and the count after it shows that the refused write left the
    // first copy in place and added nothing.
    EXPECT_THROW(store.keep(a), Exception) << "an id is kept once";
    EXPECT_EQ(store.kept().size(), 1u);
}

TEST(LocalStore, SchemaIsCreatedOnceAndANewerFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.sqlite"));
    {
        // Opening alone makes the schema and sets its version; no attempt has to be written for
        // that.
        LocalStore store(file);
    }
    EXPECT_EQ(userVersion(file), LocalStore::kSchemaVersion);
    {
        LocalStore again(file);
        again.keep(fullAttempt());
    }
    EXPECT_EQ(LocalStore(file).kept().size(), 1u) << "opening again changes nothing";

    // A file one version ahead stands for one written by a later program. The constructor must
    // throw, and the version read afterwards must be the raised one: the file is neither upgraded
    // nor set back. Recorder builds on this refusal and moves such a file aside, as the "newer"
    // damage below shows.
    setUserVersion(file, LocalStore::kSchemaVersion + 1);
    EXPECT_THROW(LocalStore store(file), Exception);
    EXPECT_EQ(userVersion(file), LocalStore::kSchemaVersion + 1);
}

TEST(LocalStore, TimesAsTextAgreeWithQt)
{
    // Times the stores write and read in their own form, against Qt's ISO 8601 with milliseconds.
    const qint64 kDay = 86'400'000;
    // Chosen for the edges of calendar arithmetic. -1 is 1969-12-31T23:59:59.999Z, which a
    // division rounding towards zero would put on the wrong day. 2000 is a leap year and 1900 is
    // not, though both end a century. Years 1 and 9999 are the ends of what four digits can write.
    const qint64 moments[] = {
        0,
        -1,
        -kDay,
        1'725'264'000'123, // 2024-09-02
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(2000, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(1900, 2, 28), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch()};
    for (qint64 ms : moments) {
        SCOPED_TRACE(ms);
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const QString text = isoTime(t);
        EXPECT_EQ(text, t.toString(Qt::ISODateWithMs));
        // The same moment seen three hours ahead: for ms = 0 the local clock shows 03:00, and the
        // text must still be 1970-01-01T00:00:00.000Z.
        EXPECT_EQ(isoTime(t.toOffsetFromUtc(3 * 3600)), text) << "written in UTC whatever the zone";
        // The view points into a temporary that lives to the end of this statement, long enough
        // for the call. Kept in a variable, the view would outlive its bytes.
        const QDateTime back = fromIsoTime(QByteArrayView(text.toLatin1()));
        EXPECT_EQ(back.toMSecsSinceEpoch(), ms);
        EXPECT_EQ(back.timeSpec(), Qt::UTC);
    }
    // An invalid time is written as empty text, not as some date.
    EXPECT_EQ(isoTime(QDateTime()), QString());
    // Other forms are Qt's to read, and what it cannot read stays invalid.
    for (const char* text :
         {"2024-09-02T08:00:00Z", "2024-09-02T11:00:00.250+03:00", "2024-02-30T08:00:00.000Z",
          "2023-02-29T08:00:00.000Z", "2024-09-02T24:00:00.000Z", "2024-13-02T08:00:00.000Z",
          "2024-09-02 08:00:00.000Z", "garbage", ""}) {
        SCOPED_TRACE(text);
        // The QString overload is the reference for the one taking bytes. No outcome is fixed for
        // any form, only that both agree: if one reads 2024-09-02T11:00:00.250+03:00, the other
        // must read the same moment.
        const QDateTime want = fromIsoTime(QString::fromLatin1(text));
        const QDateTime got = fromIsoTime(QByteArrayView(text));
        EXPECT_EQ(got.isValid(), want.isValid());
        // An invalid time has no moment worth comparing, so the milliseconds are looked at only
        // when the reference could read the text.
        if (want.isValid()) {
            EXPECT_EQ(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch());
        }
    }
}

TEST(LocalStore, AbsurdTextsAreCutOnTheWayInAndOut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    // A Cyrillic letter takes two bytes in UTF-8 but one QChar, so a cut counted in bytes would
    // not give the lengths expected below.
    const QString huge(1'000'000, u'ж');
    Attempt a = attemptWith({1, 2});
    a.login = a.host = a.pupilName = huge;
    a.questionsFolder = huge;
    a.questions[0].firstLine = huge;
    a.questions[1].recordHash = huge;
    // Its texts are of ordinary length when kept; the long name is put straight into the table
    // afterwards, so it can be cut only on reading.
    Attempt forged = attemptWith({1}, {}, 5);
    {
        LocalStore store(file);
        store.keep(a);
        store.keep(forged);
    }
    {
        // A pupil owns the file: a row written around the program is cut when read.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forge"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE attempts SET full_name = ? WHERE id = ?")));
        // Values bind by position: the name for the first question mark, the id for the second.
        q.addBindValue(huge);
        // The id must be written as the store writes it, without braces. With braces the WHERE
        // would match no row, the UPDATE would still succeed, and the name would stay as it was.
        q.addBindValue(forged.id.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(q.exec());
        // With no WHERE this reaches the answers of both attempts, which is why the last loop
        // expects the cut line from every question.
        ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE answers SET first_line = ?")));
        q.addBindValue(huge);
        ASSERT_TRUE(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forge"));

    const std::vector<Attempt> kept = LocalStore(file).kept();
    ASSERT_EQ(kept.size(), 2u);
    // The ellipsis counts towards the limit, so a cut text is exactly as long as allowed: for a
    // limit of 10 it would be nine letters and the ellipsis.
    const QString cut = QString(kMaxNameLength - 1, u'ж') + QChar(0x2026);
    EXPECT_EQ(kept[0].login, cut);
    EXPECT_EQ(kept[0].host, cut);
    EXPECT_EQ(kept[0].pupilName, cut);
    EXPECT_EQ(kept[0].fullName, a.fullName) << "a short text is kept whole";
    // The folder and the hash are checked by length alone: each must fill its own limit exactly.
    EXPECT_EQ(kept[0].questionsFolder.size(), kMaxFolderLength);
    EXPECT_EQ(kept[0].questions[1].recordHash.size(), kMaxHashLength);
    EXPECT_EQ(kept[1].fullName, cut);
    for (const Attempt& k : kept)
        for (const AskedQuestion& q : k.questions)
            EXPECT_EQ(q.firstLine, QString(kMaxLineLength - 1, u'ж') + QChar(0x2026));
}

TEST(LocalStore, AnswerRowsPastTheQuizsCountAreNotKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    Attempt forged = attemptWith({1});
    Attempt many = attemptWith({1});
    // Ten questions too many go in through the store's own write, while the forged attempt gets
    // its surplus by SQL. Both ways must end at the same limit.
    many.questions.resize(kMaxAskedQuestions + 10, many.questions[0]);
    // The added copies all carry the first question's seq, so they are numbered again from 1:
    // index 0 gets 1, index 1 gets 2. The check of the last seq relies on this.
    for (size_t k = 0; k < many.questions.size(); ++k)
        many.questions[k].seq = static_cast<int>(k) + 1;
    {
        LocalStore store(file);
        store.keep(forged);
        store.keep(many);
    }
    {
        // Written around the program: rows past what the quiz can ask.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("forge"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Starts at 2 because the kept attempt already has answer 1, and stops at 70000: 69,999
        // new rows, 70,000 with the first. The INSERT names no columns, so its eight values follow
        // the table's column order, and a column added to answers needs a value here too.
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "WITH RECURSIVE n(seq) AS (SELECT 2 UNION ALL SELECT seq + 1 FROM n WHERE seq < 70000) "
            "INSERT INTO answers SELECT ?, seq, 1, 'h', 'line', 1, 1, 1 FROM n")));
        q.addBindValue(forged.id.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("forge"));
    const std::vector<Attempt> kept = LocalStore(file).kept();
    ASSERT_EQ(kept.size(), 2u);
    for (const Attempt& a : kept) {
        ASSERT_EQ(a.questions.size(), kMaxAskedQuestions);
        // As seq runs from 1 without gaps, a last seq equal to the limit shows that the surplus
        // was dropped from the end and not from the start or the middle.
        EXPECT_EQ(a.questions.back().seq, static_cast<int>(kMaxAskedQuestions)) << "the first ones, in order";
    }
}

TEST(LocalStore, AFirstVersionFileGainsTheTestColumnAndItsRowsHaveNone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.sqlite"));
    const Attempt a = fullAttempt();
    // The old file is made backwards: written with the present schema, then stripped of what came
    // later. The temporary store is closed by the end of this statement.
    LocalStore(file).keep(a);
    {
        // What the first version wrote: no test column.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // The index goes first, as SQLite refuses to drop a column that an index still uses.
        // Whatever a later schema version adds has to be undone in this list as well, or the
        // upgrade would meet things that are already there.
        for (const char* later :
             {"DROP INDEX attempts_by_test", "DROP TABLE grants",
              "ALTER TABLE attempts DROP COLUMN recorded_by", "ALTER TABLE attempts DROP COLUMN exam_options",
              "ALTER TABLE attempts DROP COLUMN ended_by_time", "DROP TABLE running_steps",
              "DROP TABLE running", "DROP TABLE running_tests"})
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(later))) << later;
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE attempts DROP COLUMN test_sha256")));
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE quarantine")));
        // Only now does the file call itself version 1, and the next opening brings it forward
        // from there. The tables and columns must be gone by then: SQLite reports an error when a
        // column is added twice.
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    LocalStore store(file);
    EXPECT_EQ(store.schemaVersion(), LocalStore::kSchemaVersion);
    const std::vector<Attempt> kept = store.kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, a.id);
    EXPECT_TRUE(kept[0].testSha256.isEmpty());
    Attempt b = attemptWith({1});
    b.testSha256 = QString(64, u'b');
    store.keep(b);
    // After the upgrade old and new rows are read together: the old one has an empty hash, the new
    // one its own 64 letters. The upgrade must not fill in a hash for attempts that never had one.
    for (const Attempt& x : store.kept())
        EXPECT_EQ(x.testSha256, x.id == b.id ? b.testSha256 : QString());
}

TEST(LocalStore, AFourthVersionFileGainsTheExamColumnsAndItsRowsRanUnderNone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("results.sqlite"));
    const Attempt old = fullAttempt();
    // Made by the same way back as the first version file, but fewer things are undone: grants
    // stays and loses only its granted_by column, and test_sha256 stays too.
    LocalStore(file).keep(old);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v4"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const char* later :
             {"ALTER TABLE attempts DROP COLUMN exam_options",
              "ALTER TABLE attempts DROP COLUMN ended_by_time", "DROP TABLE running_steps",
              "DROP TABLE running", "DROP TABLE running_tests", "ALTER TABLE grants DROP COLUMN granted_by",
              "PRAGMA user_version = 4"})
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(later))) << later;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v4"));
    LocalStore store(file);
    EXPECT_EQ(store.schemaVersion(), LocalStore::kSchemaVersion);
    Attempt timed = attemptWith({1, 0});
    timed.examOptions = QStringLiteral("draw=2 time=5");
    timed.endedByTime = true;
    store.keep(timed);
    const std::vector<Attempt> kept = store.kept();
    ASSERT_EQ(kept.size(), 2u);
    for (const Attempt& x : kept) {
        // The old row must read as an attempt with no options and not ended by time; the new one
        // must bring back "draw=2 time=5" and true. Checking both shows that the defaults touch
        // only rows from before the upgrade.
        EXPECT_EQ(x.examOptions, x.id == timed.id ? timed.examOptions : QString());
        EXPECT_EQ(x.endedByTime, x.id == timed.id);
    }
}

TEST(LocalStore, FailuresAreCounted)
{
    QTemporaryDir dir;
    LocalStore store(dir.filePath(QStringLiteral("r.sqlite")));
    EXPECT_EQ(store.failures().count, 0);
    store.noteFailure(QStringLiteral("first"));
    store.noteFailure(QStringLiteral("server gone"));
    const FailureSummary f = store.failures();
    // The summary keeps a running count but only the latest text, so "first" adds to the count and
    // then gives way to "server gone".
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.lastMessage, QStringLiteral("server gone"));
    // The time is compared within a minute and in either direction, enough to prove it was set at
    // the moment of the failure without depending on the speed of the machine.
    EXPECT_LE(qAbs(f.last.secsTo(QDateTime::currentDateTimeUtc())), 60);
}

// A child process writes attempt after attempt and is killed at some moment; every attempt it
// reported written must be there, whole, and the file must be sound. Rounds go on until one
// kill has landed inside a transaction (its journal left behind).
TEST(LocalStore, AKillDuringAWriteLosesNoEarlierAttempt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    const QString journal = file + QStringLiteral("-journal");
    std::vector<QString> reported;
    QSet<QString> known; // reported, or found in the file after an earlier round
    bool killedMidWrite = false;
    for (int round = 0; round < 300 && !killedMidWrite; ++round) {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        // The parent has no store open at this point: the one it opens further down is gone at the
        // end of each round. An SQLite connection must not be carried over a fork.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFd[0]);
            LocalStore store(file);
            // Fifty answers make each write long enough for a kill to land inside it, and give the
            // later check of exactly 50 questions its number.
            std::vector<int> answers(50, 1);
            for (;;) {
                const Attempt a = attemptWith(answers);
                store.keep(a);
                const QByteArray id = a.id.toByteArray(QUuid::WithoutBraces);
                // The id is sent only after keep has returned, so an id in the pipe means a
                // finished write. 36 bytes is a UUID without braces, and a pipe takes so short a
                // write in one piece, so the reader never gets half an id.
                if (::write(pipeFd[1], id.constData(), 36) != 36)
                    ::_exit(1);
            }
        }
        ::close(pipeFd[1]);
        // The parent's writing end is closed by now, so a read ends once the child is gone instead
        // of waiting for ever. The count runs from 5 to 11, for example 5 + 9 % 7 = 7 in round 9,
        // so kills do not all come after the same number of attempts.
        const int wanted = 5 + round % 7;
        char id[36];
        {
            Deadline deadline("the child's writes");
            for (int k = 0; k < wanted && ::read(pipeFd[0], id, 36) == 36; ++k)
                reported.push_back(QString::fromLatin1(id, 36));
        }
        // Spread the moment of the kill over the length of a write.
        ::usleep(static_cast<useconds_t>(round * 137 % 3000));
        ::kill(pid, SIGKILL);
        // The child is reaped before the pipe is emptied and the journal looked at, so nothing is
        // still writing when the state of the file is judged.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // What the child wrote after the last id read is in the pipe still.
        while (::read(pipeFd[0], id, 36) == 36)
            reported.push_back(QString::fromLatin1(id, 36));
        ::close(pipeFd[0]);
        // Has to come before the store is opened: SQLite rolls back an unfinished transaction when
        // the file is next read, and the journal that proves the kill landed in one goes with it.
        killedMidWrite = QFile::exists(journal) && QFile(journal).size() > 0;

        LocalStore store(file);
        const std::vector<Attempt> kept = store.kept();
        QSet<QString> ids;
        for (const Attempt& a : kept) {
            ids.insert(a.id.toString(QUuid::WithoutBraces));
            ASSERT_EQ(a.questions.size(), 50u) << "an attempt is whole or absent";
        }
        // The list grows over the rounds, so each round also checks that recovery from this kill
        // lost nothing kept in earlier ones.
        for (const QString& r : reported) {
            known.insert(r);
            ASSERT_TRUE(ids.contains(r)) << "round " << round << ": lost " << r.toStdString();
        }
        // The kill may land after a commit and before the child reported it: one attempt a round
        // may be kept unreported, never more.
        EXPECT_LE((ids - known).size(), 1) << "round " << round;
        // An attempt found but never reported is taken as known from here on. Without this it
        // would count again next round, and two rounds with one such attempt each would look like
        // two in one round.
        known += ids;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        {
            // The query gets its own block so that it is finished before the connection is closed.
            // A sound file answers integrity_check with the single row "ok".
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        }
        db.close();
        // Here the handle lives on in the loop body, so it is emptied by hand before the
        // connection is removed; the next round uses the name "check" again.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    EXPECT_TRUE(killedMidWrite) << "no kill landed inside a write in 300 rounds";
}

TEST(ResultsSettings, KeysAndTheirDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    const struct
    {
        const char* text;
        StoreKind store;
        bool askName;
        // The connection as readSettings gives it back: values in single quotes, parts in its own
        // order, the password gone. "host=db dbname=quiz password=secret user=p" becomes "user='p'
        // dbname='quiz' host='db'", and the URL form comes out the same.
        const char* connection;
        // One warning each is expected for a password in the file, for postgresql without a
        // connection and for an unknown store, which falls back to Sqlite.
        int warnings;
    } cases[] = {
        {"", StoreKind::Sqlite, false, "", 0},
        {"[results]\nstore=off\n", StoreKind::Off, false, "", 0},
        {"[results]\nstore=sqlite\naskName=true\n", StoreKind::Sqlite, true, "", 0},
        {"[results]\nstore=postgresql\nconnection=host=db.school dbname=quiz user=room12\n",
         StoreKind::Postgresql, false, "user='room12' dbname='quiz' host='db.school'", 0},
        {"[results]\nstore=postgresql\nconnection=host=db dbname=quiz password=secret user=p\n",
         StoreKind::Postgresql, false, "user='p' dbname='quiz' host='db'", 1},
        {"[results]\nstore=postgresql\nconnection=\"postgresql://p:secret@db/quiz\"\n", StoreKind::Postgresql,
         false, "user='p' dbname='quiz' host='db'", 1},
        // A ";" or a "," inside a libpq value is part of it, as libpq reads it.
        {"[results]\nstore=postgresql\nconnection=host=db options='-c "
         "statement_timeout=5s;lock_timeout=1s'\n",
         StoreKind::Postgresql, false, "host='db' options='-c statement_timeout=5s;lock_timeout=1s'", 0},
        {"[results]\r\nstore=postgresql\r\nconnection = host=db options='-c search_path=quiz,public'\r\n"
         "[other]\nconnection=host=elsewhere\n",
         StoreKind::Postgresql, false, "host='db' options='-c search_path=quiz,public'", 0},
        {"[results]\nstore=postgresql\n", StoreKind::Postgresql, false, "", 1},
        {"[results]\nstore=mysql\n", StoreKind::Sqlite, false, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing writes the buffered text out; readSettings opens the file by its name and would
        // otherwise find it empty. Each case then overwrites the same file.
        f.close();
        const Settings s = readSettings(ini);
        EXPECT_EQ(s.store, c.store);
        EXPECT_EQ(s.askName, c.askName);
        EXPECT_EQ(s.connection, QString::fromUtf8(c.connection));
        EXPECT_FALSE(s.connection.contains(QStringLiteral("secret")));
        EXPECT_EQ(s.warnings.size(), c.warnings) << s.warnings.join(u'|').toStdString();
    }
    // No settings file at all means the same store as an empty one.
    EXPECT_EQ(readSettings(dir.filePath(QStringLiteral("missing.ini"))).store, StoreKind::Sqlite);
}

TEST(ResultsSettings, TheLocalDatabaseLivesInTheUsersDataFolder)
{
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow. A null array means the variable was not set, which differs from set but empty;
    // in that case the unset below already restores it.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(defaultLocalFile(), QStringLiteral("/data/home/velt/results.sqlite"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultLocalFile(), QDir::homePath() + QStringLiteral("/.local/share/velt/results.sqlite"));
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}

namespace {

// Builds a 640-byte record: the length of the line in byte 0, the line from byte 1, the right
// answer in the last byte. "Two plus two?" gives 13 in byte 0 and fills bytes 1 to 13. The line
// has to be Latin-1 and at most 255 characters, as its length must fit one byte.
QByteArray record(const QString& firstLine, int right)
{
    QByteArray bytes(640, '\0');
    const QByteArray text = firstLine.toLatin1();
    bytes[0] = static_cast<char>(text.size());
    // As many bytes are replaced as are put in, so the record stays 640 long and byte 639 stays
    // its last.
    bytes.replace(1, text.size(), text);
    bytes[639] = static_cast<char>(right);
    return bytes;
}

Settings localSettings(const QString& file, StoreKind store = StoreKind::Sqlite)
{
    Settings s;
    s.store = store;
    s.localFile = file;
    return s;
}

} // namespace

TEST(Recorder, BuildsTheAttemptFromTheWindowsReports)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    const QByteArray q1 = record(QStringLiteral("Two plus two?"), 2),
                     q2 = record(QStringLiteral("Capital?"), 1);
    const QString test = dir.filePath(QStringLiteral("tovi.rec"));
    {
        // The block closes the file, so all of its bytes are on disk before the recorder is told
        // of the test and hashes it.
        QFile f(test);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(q1 + q2);
    }
    const QDateTime before = QDateTime::currentDateTimeUtc();
    {
        Recorder r(localSettings(file),
                   {QStringLiteral("ivan"), QStringLiteral("Ivan Petrov"), QStringLiteral("pc7")});
        // The reports come in the order a quiz makes them: start, a question read, its answer, the
        // next question, the end. The second question is left unanswered on purpose, to see what
        // is stored for it.
        r.attemptStarted(test);
        r.questionRead(1, 1, q1);
        r.questionAnswered(2, true);
        r.questionRead(2, 2, q2);
        EXPECT_TRUE(r.attemptRunning());
        // The three numbers come back below as asked 2, right 1 and mark 3.
        r.attemptFinished(2, 1, 3);
        EXPECT_FALSE(r.attemptRunning());
        EXPECT_EQ(r.failures(), 0);
    }
    // The recorder's block has ended, so the file is read by a separate store after the recorder
    // is done with it.
    const std::vector<Attempt> kept = LocalStore(file).kept();
    ASSERT_EQ(kept.size(), 1u);
    const Attempt& a = kept[0];
    EXPECT_EQ(a.login, QStringLiteral("ivan"));
    EXPECT_EQ(a.fullName, QStringLiteral("Ivan Petrov"));
    EXPECT_EQ(a.host, QStringLiteral("pc7"));
    EXPECT_EQ(a.questionsFolder, dir.path());
    EXPECT_EQ(a.testSha256,
              QString::fromLatin1(QCryptographicHash::hash(q1 + q2, QCryptographicHash::Sha256).toHex()))
        << "the whole file at the start names the test";
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.asked, 2);
    EXPECT_EQ(a.right, 1);
    EXPECT_EQ(a.mark, 3);
    EXPECT_LE(before.msecsTo(a.started), 60000);
    EXPECT_LE(a.started, a.ended);
    ASSERT_EQ(a.questions.size(), 2u);
    EXPECT_EQ(a.questions[0].recordHash, recordHash(q1));
    EXPECT_EQ(a.questions[0].firstLine, QStringLiteral("Two plus two?"));
    EXPECT_EQ(a.questions[0].rightAnswer, 2);
    EXPECT_EQ(a.questions[0].answer, 2);
    EXPECT_TRUE(a.questions[0].right);
    EXPECT_EQ(a.questions[1].answer, 0) << "not answered";
    EXPECT_FALSE(a.questions[1].right);
    // Worked out again from the questions read back, so the stored fingerprint must match the
    // stored questions.
    EXPECT_EQ(a.fingerprint, sequenceHash(a.questions));
    EXPECT_EQ(a.fingerprint.size(), 64);
}

TEST(Recorder, AFailureIsLoggedAndCountedNeverThrown)
{
    QTemporaryDir dir;
    // The data folder's parent is a file: the database cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Recorder r(localSettings(dir.filePath(QStringLiteral("blocker/velt/r.sqlite"))), {});
    r.attemptStarted(QStringLiteral("/q/tovi.rec"));
    r.questionRead(1, 1, record(QStringLiteral("Q"), 1));
    r.attemptFinished(1, 0, 2);
    // One failure for the whole attempt, not one for each report, and the attempt counts as ended
    // although it could not be written.
    EXPECT_EQ(r.failures(), 1);
    EXPECT_FALSE(r.attemptRunning());
}

TEST(Recorder, OffKeepsNothingAndAnUnfinishedAttemptIsKeptAtExit)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    {
        // With the store off both ways to end an attempt are tried, the normal end and the one at
        // exit, and neither may even create the file.
        Recorder off(localSettings(file, StoreKind::Off), {});
        off.attemptStarted(QStringLiteral("/q/tovi.rec"));
        off.attemptFinished(0, 0, 0);
        off.attemptStarted(QStringLiteral("/q/tovi.rec"));
        off.finishUnfinished();
    }
    EXPECT_FALSE(QFile::exists(file));
    {
        Recorder r(localSettings(file), {});
        r.attemptStarted(QStringLiteral("/q/tovi.rec"));
        r.questionRead(1, 1, record(QStringLiteral("Q"), 1));
        r.questionAnswered(1, true);
        r.questionRead(2, 2, record(QStringLiteral("R"), 1));
        r.finishUnfinished();
        r.finishUnfinished(); // at most once
    }
    const std::vector<Attempt> kept = LocalStore(file).kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].finished);
    // Both questions count as asked because both were read; only the first was answered. What was
    // right is counted from the answers here, as no final report gives the numbers.
    EXPECT_EQ(kept[0].asked, 2);
    EXPECT_EQ(kept[0].right, 1);
    EXPECT_FALSE(kept[0].mark);
}

namespace {

// A pupil's quiz of `questions` questions, ended.
void takeQuiz(Recorder& r, int questions = 1)
{
    r.attemptStarted(QStringLiteral("/q/tovi.rec"));
    for (int k = 1; k <= questions; ++k) {
        // Each record has 1 as its right answer, which matches the answer reported next, so the
        // questions asked and the questions right are equal at the end.
        r.questionRead(k, k, record(QStringLiteral("Question %1").arg(k), 1));
        r.questionAnswered(1, true);
    }
    r.attemptFinished(questions, questions, 5);
}

// Runs the tool as a program of its own, so it sees only what is in the file. The settings path
// does not exist, which keeps the machine's own settings out. A tool that fails to start gives
// empty text, and the caller's search then fails.
QString statusOf(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral(QUIZ_RESULTS_TOOL),
            {QStringLiteral("status"), QStringLiteral("--settings"), QStringLiteral("/nonexistent/quiz.ini"),
             QStringLiteral("--database"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// A damaged results file is moved aside with its bytes, a fresh one takes the attempt, and the
// log, the failures and `status` say so.
TEST(Recorder, ADamagedDatabaseIsMovedAsideAndTheAttemptKeptInAFreshOne)
{
    struct Damage
    {
        const char* name;
        // The functions return nothing because ASSERT_TRUE inside them needs a void function. A
        // failed ASSERT ends only that function, not the test.
        std::function<void(const QString&)> apply;
    };
    const Damage damages[] = {
        {"garbage",
         [](const QString& f) {
             QFile out(f);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
             out.write(QByteArray(8192, 'x'));
         }},
        {"truncated",
         [](const QString& f) {
             {
                 // The store is closed by its block before the file is cut, so no connection is
                 // left with a file changed underneath it. Forty attempts of fifty answers make
                 // the file large, and the third that remains still begins like a database but
                 // lacks most of its pages.
                 LocalStore store(f);
                 for (int k = 0; k < 40; ++k)
                     store.keep(attemptWith(std::vector<int>(50, 1)));
             }
             QFile out(f);
             ASSERT_TRUE(out.resize(out.size() / 3));
         }},
        {"newer",
         [](const QString& f) {
             // The braces matter: LocalStore(f); would declare a variable named f instead of
             // opening the file. As written, the store makes the schema and closes at once.
             LocalStore{f};
             setUserVersion(f, LocalStore::kSchemaVersion + 1);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("results.sqlite"));
        d.apply(file);
        QFile damagedFile(file);
        ASSERT_TRUE(damagedFile.open(QIODevice::ReadOnly));
        // Read before the recorder touches the file, to be compared with the copy set aside
        // afterwards.
        const QByteArray damagedBytes = damagedFile.readAll();
        damagedFile.close();
        {
            Recorder r(localSettings(file), {});
            takeQuiz(r);
            // The move and the write into the fresh file may still be under way when the quiz
            // ends, so the test waits for them before it counts failures and looks for the copy.
            within("the damaged file moved aside and the attempt kept", [&] { r.waitForSending(); });
            EXPECT_GE(r.failures(), 1);
        }
        const QStringList aside = LocalStore::damagedCopies(file);
        // Fatal, because aside[0] is used from here on. Exactly one copy also shows that the fresh
        // file was not itself taken for damaged.
        ASSERT_EQ(aside.size(), 1);
        QFile copy(aside[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damagedBytes) << "moved, not changed";
        LocalStore fresh(file);
        EXPECT_EQ(fresh.kept().size(), 1u);
        // The failure happened before the fresh file existed, yet it must be recorded there, with
        // the path of the copy in its text, so that someone can find the old results.
        EXPECT_GE(fresh.failures().count, 1);
        EXPECT_TRUE(fresh.failures().lastMessage.contains(aside[0]));
        EXPECT_TRUE(statusOf(file).contains(QStringLiteral("Повреждённая база отложена: ") + aside[0]));
    }
}

// Another program holds the file locked longer than a write waits (many programs on one
// network home): the attempt waits in memory and is kept once the file is free.
TEST(Recorder, AnAttemptFindingTheFileLockedIsKeptOnceItIsFree)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    // The schema is made before the lock is taken, so what the recorder meets is a good file that
    // is merely busy.
    LocalStore{file};
    {
        // Begins before the recorder exists, so the line waited for below cannot slip past unseen.
        LogWatch log;
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        // An exclusive transaction keeps other connections from reading and writing alike until
        // the COMMIT.
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        Recorder r(localSettings(file), {});
        takeQuiz(r);
        EXPECT_EQ(r.failures(), 1);
        // Held longer than any wait for the lock: the thread's own write, which waits longer than
        // the window's, has found the file locked too.
        const bool threadWaitedInVain =
            log.waitFor(QStringLiteral("the attempts wait in memory"), kWaitBound);
        // The lock is given up before the result of the wait is checked, so the held attempt can
        // be written whether or not the expected line came.
        ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("COMMIT")));
        EXPECT_TRUE(threadWaitedInVain);
        within("the held attempt kept once the file is free", [&] { r.waitForSending(); });
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    LocalStore store(file);
    EXPECT_EQ(store.kept().size(), 1u);
    // The thread's vain tries add nothing: one attempt held back is one failure. It is noted in
    // the file itself, which could only be done once the lock was gone.
    EXPECT_EQ(store.failures().count, 1);
    EXPECT_TRUE(store.failures().lastMessage.contains(QStringLiteral("locked")));
}

// The file cannot grow (a full disk or quota): each attempt waits in memory; once there is room
// again every one is kept, and every failure counted.
TEST(Recorder, AttemptsThatFindNoRoomAreKeptWhenThereIsRoomAndEveryFailureIsCounted)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    LocalStore{file};
    // Measured after the schema is made: the file may keep the size it has but not grow.
    const rlim_t full = static_cast<rlim_t>(QFileInfo(file).size());
    // The child reports its failures as an exit status, which holds 0 to 255. 255 is set apart for
    // a run in which the full file was never met, so the real count has to stay below it.
    constexpr int kAttempts = 10, kNeverTriedInVain = 255;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one stays unlimited, so the child can raise the
        // soft one again later without special rights. With SIGXFSZ ignored, a write past the
        // limit fails with an error instead of ending the process.
        rlimit limit{full, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int failures = 0;
        {
            LogWatch log;
            Recorder r(localSettings(file), {});
            for (int k = 0; k < kAttempts; ++k)
                takeQuiz(r, 40);
            // The thread has tried while the file was full.
            if (!log.waitFor(QStringLiteral("the attempts wait in memory"), kWaitBound))
                ::_exit(kNeverTriedInVain);
            limit.rlim_cur = RLIM_INFINITY; // room again
            ::setrlimit(RLIMIT_FSIZE, &limit);
            within("the held attempts kept once there is room", [&] { r.waitForSending(); });
            // Read after the wait, when every retry is over, and carried out of the block so that
            // the recorder is destroyed before _exit, which runs no destructors.
            failures = r.failures();
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_TRUE(reapWithin(pid, &status));
    // Only a child that ended by itself has an exit status to read; one ended by a signal has
    // none.
    ASSERT_TRUE(WIFEXITED(status));
    const int failures = WEXITSTATUS(status);
    ASSERT_NE(failures, kNeverTriedInVain) << "the thread never found the file full";
    EXPECT_GE(failures, kAttempts);
    LocalStore store(file);
    EXPECT_EQ(store.kept().size(), static_cast<size_t>(kAttempts)) << "none lost";
    // The count in the file must equal the one the recorder gave at its end, so failures met while
    // the file could not be written are added to it later.
    EXPECT_EQ(store.failures().count, failures) << "each counted";
}

// The wall clock stepped back during the attempt (a dual-boot machine setting its time): the
// attempt ends after it began, by the time it took.
TEST(Recorder, AnAttemptEndsByTheTimeItTookWhateverTheWallClockDoes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    const QDateTime start(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC);
    {
        Recorder r(localSettings(file), {});
        int calls = 0;
        // The first call gives 09:00 and every later one 06:00, as if the clock had been set back
        // three hours during the attempt.
        r.setWallClock([&] { return calls++ == 0 ? start : start.addSecs(-3 * 3600); });
        r.attemptStarted(QStringLiteral("/q/tovi.rec"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r.attemptFinished(0, 0, 0);
    }
    const std::vector<Attempt> kept = LocalStore(file).kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].started, start);
    // Taken from the wall clock this would be about -10,800,000 ms. It must instead be the 200 ms
    // slept plus a little, with room up to five seconds for a slow machine.
    const qint64 took = kept[0].started.msecsTo(kept[0].ended);
    EXPECT_GE(took, 200);
    EXPECT_LT(took, 5000);
}

// Many programs write one file at once (a room's account on a network home): each attempt is
// kept, however long the others hold the file.
TEST(Recorder, ManyProgramsSharingOneFileLoseNoAttempt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.sqlite"));
    // The schema is there before the first child starts, so the programs compete over writing
    // attempts and not over making the file.
    LocalStore{file};
    constexpr int kPrograms = 40, kAttempts = 10;
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            {
                Recorder r(localSettings(file), {});
                for (int k = 0; k < kAttempts; ++k)
                    takeQuiz(r, 50);
                // Each quiz has already ended, so no attempt is left to close here. The recorder
                // then goes with its block, before _exit, which would skip its destructor.
                r.finishUnfinished();
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // Each program gives what it holds ten seconds at its end; longer is a fault.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const pid_t pid : children) {
        using std::chrono::milliseconds;
        int status = 0;
        // One end is shared by all the children: each gets what is left of the thirty seconds, not
        // thirty of its own. The check is not fatal, so the children after a late one are still
        // reaped.
        EXPECT_TRUE(reapWithin(
            pid, &status, std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now())));
    }
    // 40 programs with 10 attempts each make 400, and one lost write would show in the number.
    EXPECT_EQ(LocalStore(file).keptCount(), kPrograms * kAttempts);
}
