// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-results as the teacher runs it, on a local database.

#include "core/questions/QuestionRec.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "support/Attempts.h"
#include "support/ChildProcess.h"
#include "support/ClassFolder.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace results;

namespace {

// One finished run of the tool as the tests see it. A code of -1 means the tool did not start or
// did not finish within the time limit; since the tests compare the code with 0, 1 or 2, such a
// run fails them.
struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
    // Standard output before decoding. The CSV tests need it to see the three bytes of the byte
    // order mark and to cut them off before splitting rows.
    QByteArray rawOut;
};

// Each test gets its own temporary folder with a settings file and a database already holding
// three attempts. A test changes these files through LocalStore or writeSettings, then starts the
// real program with run and judges it by exit code, output and files written. Exit codes follow
// one scheme throughout: 0 for success, 1 for a job that failed, 2 for a wrong command line.
class ResultsTool : public ::testing::Test
{
protected:
    // Must stay the first member: the initialisers of database and settings call dir.filePath, and
    // members are built in the order they are declared. The folder and all in it are removed with
    // the fixture.
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("results.sqlite"));
    QString settings = dir.filePath(QStringLiteral("quiz.ini"));
    QHash<QString, QString> environment; // added to every run's

    // Seeds three attempts whose starts decide the order tests rely on: ivanov at 08:05 UTC on 2
    // September 2024, the unfinished one at 08:20 the same day, olga at 08:10 the day after. Tests
    // index output lines by this order, so changing a time or adding an attempt here shifts their
    // expectations. It is also called by hand to refill a removed database.
    void SetUp() override
    {
        writeSettings("[results]\nstore=sqlite\n");
        LocalStore store(database);
        Attempt a = attemptWith({1, 1, 2}, {}, 5);
        a.login = QStringLiteral("ivanov");
        a.fullName = QStringLiteral("Иванов Пётр");
        a.mark = 4;
        store.keep(a);
        Attempt b = attemptWith({2, 0}, {}, 10);
        b.login = QStringLiteral("olga");
        // With no full name the login stands for the pupil in the list, and the typed name goes in
        // brackets after it.
        b.fullName = QString();
        // Chosen to need both CSV protections at once: the leading equals sign would start a
        // formula, and the semicolon is the default separator.
        b.pupilName = QStringLiteral("=Сидорова; Оля");
        b.pupilClass = QStringLiteral("7Б");
        // Moving the start a day on puts this attempt last and gives the date filters something to
        // tell apart. The end is worked out again from the new start, or it would lie a day before
        // it.
        b.started = b.started.addDays(1);
        b.ended = b.started.addSecs(60);
        b.mark = 2;
        store.keep(b);
        Attempt c = attemptWith({1}, {}, 20);
        c.login = QStringLiteral("ivanov");
        c.finished = false;
        c.questionsFolder = QStringLiteral("/srv/tests/maths");
        // This one goes to the outbox rather than through keep, so it counts as waiting to be
        // sent. The list and the report must include it all the same, which is why they speak of 3
        // attempts and status of 1 waiting.
        results::Outbox(store).add(c);
    }

    // Replaces the whole settings file. The file is closed when f goes out of scope, so a run
    // started after the call reads the full text. A failed ASSERT leaves just this function; the
    // calling test goes on with the failure recorded.
    void writeSettings(const char* text)
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Starts the tool, waits for it and collects what it wrote. With withSources the fixture's
    // settings and database are appended after the given arguments; pass false to test the command
    // line itself or to name other sources. A zone sets TZ for this one run.
    ToolRun run(QStringList args, bool withSources = true, const QString& zone = QString())
    {
        if (withSources)
            args << QStringLiteral("--settings") << settings << QStringLiteral("--database") << database;
        QProcess p;
        // An environment is set only when something has to be added; otherwise the child inherits
        // the test's own. It starts from the system environment because setProcessEnvironment
        // replaces everything. The fixture's entries go in after the zone, so a TZ among them
        // would win.
        if (!zone.isEmpty() || !environment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!zone.isEmpty())
                env.insert(QStringLiteral("TZ"), zone);
            for (auto i = environment.cbegin(); i != environment.cend(); ++i)
                env.insert(i.key(), i.value());
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL), args);
        ToolRun r;
        // A run that cannot start or takes longer than 30 seconds returns with code -1 and empty
        // output. Destroying the QProcess then kills a child that is still running.
        if (!p.waitForFinished(30000))
            return r;
        r.code = p.exitCode();
        r.rawOut = p.readAllStandardOutput();
        // Decoded from the saved bytes, as reading standard output a second time would give
        // nothing: the first read empties the buffer.
        r.out = QString::fromUtf8(r.rawOut);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

} // namespace

TEST_F(ResultsTool, HelpOnEveryCommandAndWrongUsage)
{
    for (const char* command : {"list", "export", "status", "send", "report"}) {
        SCOPED_TRACE(command);
        // No settings or database are passed, so help has to work without either. The same holds
        // for the usage errors below, which must be found before any store is needed.
        const ToolRun r = run({QString::fromLatin1(command), QStringLiteral("--help")}, false);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(
            r.out.startsWith(QStringLiteral("Использование: quiz-results ") + QLatin1StringView(command)))
            << r.out.toStdString();
        EXPECT_EQ(run({QString::fromLatin1(command), QStringLiteral("--no-such-option")}, false).code, 2);
    }
    EXPECT_EQ(run({QStringLiteral("--help")}, false).code, 0);
    EXPECT_EQ(run({QStringLiteral("frobnicate")}, false).code, 2);
    // A wrong command line is named, with the usage line, never the whole help again.
    const struct
    {
        QStringList args;
        const char* says;
    } wrong[] = {
        {{QStringLiteral("list"), QStringLiteral("--x")}, "неизвестный параметр --x"},
        {{QStringLiteral("list"), QStringLiteral("--from")}, "после --from нужно значение"},
        {{QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-13-01")},
         "не дата ГГГГ-ММ-ДД: 2026-13-01"},
        {{QStringLiteral("list"), QStringLiteral("extra")}, "лишний параметр «extra»"},
        {{QStringLiteral("export")}, "нужен --csv или --xlsx"},
        {{QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--xlsx")},
         "нужен один формат: --csv или --xlsx"},
        {{QStringLiteral("export"), QStringLiteral("--xlsx")},
         "нужен -o ФАЙЛ: таблица .xlsx не выводится на экран"},
        {{QStringLiteral("report")}, "нужен -o ФАЙЛ"},
        {{QStringLiteral("report"), QStringLiteral("-o"), QStringLiteral("r.html"), QStringLiteral("--sort"),
          QStringLiteral("age")},
         "порядок — name, mark или time, а не «age»"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.args.join(u' ').toStdString());
        const ToolRun r = run(w.args, false);
        EXPECT_EQ(r.code, 2);
        // Standard error is checked line by line: the exact complaint, the usage line, then the
        // pointer to --help. QStringList::value gives an empty string for a line that is absent,
        // so short output fails the comparison instead of stopping the program.
        const QStringList lines = r.err.split(u'\n');
        EXPECT_EQ(lines.value(0), QString::fromUtf8(w.says));
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Использование: quiz-results ")));
        EXPECT_EQ(lines.value(2), QStringLiteral("Подробнее: --help"));
    }
}

TEST_F(ResultsTool, ListShowsAttemptsAndFilters)
{
    const ToolRun all = run({QStringLiteral("list")});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    // The heading, three attempts and the total make five lines. The fixed indexes below depend on
    // this count, so it is asserted first.
    ASSERT_EQ(lines.size(), 5) << all.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Когда"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Иванов Пётр [ivanov]")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("room12-pc3")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("4")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("не закончена"))) << "pending attempts are listed too";
    EXPECT_TRUE(lines[3].contains(QStringLiteral("olga (введено имя: =Сидорова; Оля) (7Б)")));
    EXPECT_EQ(lines[4], QStringLiteral("Попыток: 3"));

    // The start in the computer's zone, whole minutes (08:05 UTC), one of quarter hours among them.
    const struct
    {
        const char* zone;
        const char* shown;
    } zones[] = {{"UTC", "2024-09-02 08:05  "},
                 {"Asia/Kathmandu", "2024-09-02 13:50  "},
                 {"America/St_Johns", "2024-09-02 05:35  "},
                 {"Pacific/Kiritimati", "2024-09-02 22:05  "}};
    // The seeded start is 08:05 UTC. Kathmandu is 5:45 ahead, giving 13:50; St John's in September
    // is 2:30 behind, giving 05:35; Kiritimati is 14 hours ahead, giving 22:05 on the same date.
    // The two spaces ending each expected text are the column gap, so a time printed with seconds
    // would not match.
    for (const auto& z : zones) {
        const ToolRun r = run({QStringLiteral("list")}, true, QString::fromLatin1(z.zone));
        EXPECT_TRUE(r.out.split(u'\n').value(1).startsWith(QString::fromLatin1(z.shown)))
            << z.zone << r.out.toStdString();
    }

    // IVANOV matches two attempts by login whatever the case, while the name «пётр» matches one of
    // them. The date bounds include their own day: --to 2024-09-02 keeps the attempts begun at
    // 08:05 and 08:20 that day, and --from 2024-09-03 keeps olga's.
    const struct
    {
        QStringList filter;
        int count;
    } cases[] = {
        {{QStringLiteral("--pupil"), QStringLiteral("IVANOV")}, 2},
        {{QStringLiteral("--pupil"), QStringLiteral("пётр")}, 1},
        {{QStringLiteral("--pupil"), QStringLiteral("оля")}, 0}, // only typed: not the account's name
        {{QStringLiteral("--folder"), QStringLiteral("maths")}, 1},
        {{QStringLiteral("--from"), QStringLiteral("2024-09-03")}, 1},
        {{QStringLiteral("--to"), QStringLiteral("2024-09-02")}, 2},
        {{QStringLiteral("--from"), QStringLiteral("2024-09-04")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.join(u' ').toStdString());
        const ToolRun r = run(QStringList{QStringLiteral("list")} + c.filter);
        // A filter that finds nothing is still a success: exit code 0 and a total of 0.
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.endsWith(QStringLiteral("Попыток: %1\n").arg(c.count))) << r.out.toStdString();
    }
}

// The account's own name is the pupil's, in the list and in both exports; a name typed in the
// name dialog stands beside it, never in its place, and finds no one with --pupil.
TEST_F(ResultsTool, TheAccountNamesThePupilATypedNameStandsBeside)
{
    // The second case types the account's own name with other case and spacing, so the list leaves
    // it out as nothing new, yet the exports keep it letter for letter. The fourth has no full
    // name: the login takes its place, and is not repeated in square brackets. The last is the
    // real owner of the name that the third account typed.
    const struct
    {
        const char* login;
        const char* fullName;
        const char* typed;
        const char* listed; // the list's pupil cell
        const char* pupil;  // the exports' «ученик»
    } cases[] = {
        {"ivanova", "Иванова Анна", "", "Иванова Анна [ivanova]", "Иванова Анна"},
        {"ivanova2", "Иванова Анна", " иванова  АННА", "Иванова Анна [ivanova2]", "Иванова Анна"},
        {"sidorov", "Сидоров Олег", "Петров Вася", "Сидоров Олег (введено имя: Петров Вася) [sidorov]",
         "Сидоров Олег"},
        {"guest7", "", "Козлова Маша", "guest7 (введено имя: Козлова Маша)", "guest7"},
        {"petrov", "Петров Вася", "", "Петров Вася [petrov]", "Петров Вася"},
    };
    // Drops the seeded attempts, so that the list holds the cases alone and line i + 1 belongs to
    // case i.
    QFile::remove(database);
    {
        LocalStore store(database);
        int minute = 0;
        for (const auto& c : cases) {
            // Each attempt starts a minute after the one before, which keeps the list in the order
            // of the cases. The increment happens here, so the parity test below sees 1 for the
            // first case: the first, third and fifth are recorded by the judge.
            Attempt a = attemptWith({1, 2}, {}, minute++);
            a.login = QString::fromUtf8(c.login);
            a.fullName = QString::fromUtf8(c.fullName);
            a.pupilName = QString::fromUtf8(c.typed);
            // A judge's attempts and the pupil's own program's alike.
            if (minute % 2)
                a.recordedBy = QStringLiteral("quiz-judge@room12");
            store.keep(a);
        }
    }
    const QStringList lines = run({QStringLiteral("list")}).out.split(u'\n', Qt::SkipEmptyParts);
    // One line per case, plus the heading and the total. ASSERT_EQ guards the indexing that
    // follows.
    ASSERT_EQ(lines.size(), 2 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i + 1].mid(18).section(QStringLiteral("  "), 0, 0),
                  QString::fromUtf8(cases[i].listed));
    // Two attempts carry «Вася»: petrov as the account's full name, sidorov as a typed name. The
    // search has to return the first alone.
    const QString found =
        run({QStringLiteral("list"), QStringLiteral("--pupil"), QStringLiteral("вася")}).out;
    EXPECT_TRUE(found.contains(QStringLiteral("Петров Вася [petrov]")) &&
                found.endsWith(QStringLiteral("Попыток: 1\n")))
        << "not the account that typed his name: " << found.toStdString();

    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "--answers" : "attempts");
        QStringList args{QStringLiteral("export"), QStringLiteral("--csv")};
        if (answers)
            args << QStringLiteral("--answers");
        const ToolRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Splitting at each semicolon is enough here because none of these cells holds a separator
        // or a line break. Cells that need quoting have a test of their own.
        QList<QStringList> rows;
        for (const QString& line :
             QString::fromUtf8(r.rawOut.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            rows << line.split(u';');
        // Columns are looked up by heading, since the two exports need not have them at the same
        // index.
        const qsizetype login = rows[0].indexOf(QStringLiteral("учётная запись")),
                        pupil = rows[0].indexOf(QStringLiteral("ученик")),
                        typed = rows[0].indexOf(QStringLiteral("введённое имя"));
        ASSERT_TRUE(login >= 0 && pupil >= 0 && typed == pupil + 1) << rows[0].join(u';').toStdString();
        for (const auto& c : cases) {
            // With --answers an account has a row for each of its two questions; the first one
            // found is enough, as the names are read from that row.
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const QStringList& x) {
                return x.value(login) == QString::fromUtf8(c.login);
            });
            ASSERT_NE(row, rows.end()) << c.login;
            EXPECT_EQ(row->value(pupil), QString::fromUtf8(c.pupil)) << c.login;
            EXPECT_EQ(row->value(typed), QString::fromUtf8(c.typed)) << c.login << ": as it was typed";
        }
    }
}

TEST_F(ResultsTool, WhereAJudgeRecordsWhatItDidNotRecordIsMarkedUnchecked)
{
    // A pupil's own row beside the judge's: the listing tells them apart. Without any judge
    // (home use) nothing is marked.
    const ToolRun before = run({QStringLiteral("list")});
    EXPECT_FALSE(before.out.contains(QStringLiteral("не проверено"))) << before.out.toStdString();
    {
        LocalStore store(database);
        // Starts at 08:30, between the unfinished attempt and olga's, so the list grows to six
        // lines with this one third among the attempts.
        Attempt j = attemptWith({1, 1}, {}, 30);
        j.login = QStringLiteral("petrov");
        j.recordedBy = QStringLiteral("quiz-judge@room12");
        j.testSha256 = QString(64, u'a');
        j.mark = 5;
        store.keep(j);
    }
    const ToolRun after = run({QStringLiteral("list")});
    const QStringList lines = after.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << after.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Оценка")));
    // The mark has to be present exactly when the line is not petrov's, the one attempt with
    // recordedBy set. Comparing the two conditions checks both directions: the judge's row stays
    // plain and the other three are marked.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(lines[i].endsWith(QStringLiteral("не проверено")),
                  !lines[i].contains(QStringLiteral("petrov")))
            << lines[i].toStdString();
    const ToolRun csv = run({QStringLiteral("export"), QStringLiteral("--csv")});
    // The end of the row is fingerprint, recorder, options and time-up flag. The options are empty
    // and the flag is 0, hence the two semicolons in a row before the last digit.
    EXPECT_TRUE(csv.out.contains(QStringLiteral(";") + QString(64, u'a') +
                                 QStringLiteral(";quiz-judge@room12;;0\r\n")));

    // A protected installation marks the pupils' rows even before the judge recorded any.
    QFile::remove(database);
    // SetUp refills the removed database and also writes the plain settings back, so the settings
    // with a judge have to be written after it. None of the three attempts has a recorder now; the
    // judge line in the settings alone causes the marks.
    SetUp();
    writeSettings("[results]\nstore=sqlite\n[exam]\njudge=/run/velt-quiz/judge.sock\n");
    EXPECT_EQ(run({QStringLiteral("list")}).out.count(QStringLiteral("не проверено")), 3);
}

// With no server named, a teacher reads the judge's store on this computer when it is there, and
// the local file only when it is not; a database given is read as it stands. The report names
// the store it read.
TEST_F(ResultsTool, WithoutAServerTheJudgesStoreIsReadBeforeTheLocalFile)
{
    QDir().mkpath(dir.filePath(QStringLiteral("home/velt")));
    const QString local = dir.filePath(QStringLiteral("home/velt/results.sqlite"));
    {
        Attempt own = attemptWith({1}, {}, 40);
        own.login = QStringLiteral("local-only");
        // The store is a temporary object, gone at the end of this statement, before the tool
        // opens the same file.
        LocalStore(local).keep(own);
    }
    // Points the tool's per-user data folder into the temporary folder, so the local file it falls
    // back on is the one made above and not that of whoever runs the tests.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
    const QString judged = QStringLiteral("[results]\nstore=sqlite\n[exam]\njudge=/run/velt-quiz/judge.sock\n"
                                          "store=%1\n");
    // The cases differ in where the judge's store is and whether --database is given. If the store
    // exists it is read; if missing.sqlite is named, the local file is read instead. In the third
    // case the judge's own file is given as the database: the attempts are the same as in the
    // first, but the report calls it a plain SQLite database.
    struct Case
    {
        QString settingsText;
        bool givenDatabase;
        const char* listed;    // a login the listing shows
        const char* notListed; // and one it does not
        QString source;        // the report's words for the store
    } cases[] = {
        {judged.arg(database), false, "ivanov", "local-only",
         QStringLiteral("база службы проверки %1").arg(database)},
        {judged.arg(dir.filePath(QStringLiteral("missing.sqlite"))), false, "local-only", "ivanov",
         QStringLiteral("база SQLite %1").arg(local)},
        {judged.arg(database), true, "ivanov", "local-only", QStringLiteral("база SQLite %1").arg(database)},
    };
    for (const Case& c : cases) {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.settingsText.toUtf8());
        // Closed by hand because f lives until the end of the loop body, while the tool reads the
        // settings before that; buffered text might not have reached the file yet.
        f.close();
        // Built here instead of by run, which would add --database every time and so bypass the
        // choice being tested.
        QStringList sources{QStringLiteral("--settings"), settings};
        if (c.givenDatabase)
            sources << QStringLiteral("--database") << database;
        const ToolRun list = run(QStringList{QStringLiteral("list")} + sources, false);
        EXPECT_EQ(list.code, 0) << list.err.toStdString();
        EXPECT_TRUE(list.out.contains(QLatin1StringView(c.listed))) << list.out.toStdString();
        EXPECT_FALSE(list.out.contains(QLatin1StringView(c.notListed))) << list.out.toStdString();
        const QString html = dir.filePath(QStringLiteral("report.html"));
        // Removes the page of the previous case, so a report that was not written cannot pass on
        // an old file.
        QFile::remove(html);
        const ToolRun report =
            run(QStringList{QStringLiteral("report"), QStringLiteral("-o"), html} + sources, false);
        EXPECT_EQ(report.code, 0) << report.err.toStdString();
        QFile written(html);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The path is part of the words looked for, and the page holds it escaped for HTML, so the
        // expected text is escaped the same way.
        EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(c.source.toHtmlEscaped()))
            << c.source.toStdString();
    }
}

TEST_F(ResultsTool, ListCutsLongCells)
{
    {
        LocalStore store(database);
        Attempt a = attemptWith({1}, {}, 30);
        a.login = QStringLiteral("long");
        a.fullName = QString(200, u'я');
        a.host = QString(100, u'h');
        store.keep(a);
    }
    const ToolRun r = run({QStringLiteral("list")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    // A cell is capped at 60 characters including the ellipsis: of 200 letters 59 are kept, then
    // U+2026. The attempt starts at 08:30, which makes it the third row. With both cells at the
    // cap the widest row allowed is 16 + 60 + 60 + 6 + 5 + 12 plus five gaps of two, 169
    // characters.
    EXPECT_TRUE(lines[3].contains(QString(59, u'я') + QChar(0x2026) + u' ')) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains(QString(59, u'h') + QChar(0x2026) + u' ')) << lines[3].toStdString();
    // Time, two capped cells, the three numbers' headers and "не закончена", with their gaps.
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 16 + 60 + 60 + 6 + 5 + 12 + 5 * 2) << "no row is padded past the caps";
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Компьютер")), lines[1].indexOf(QStringLiteral("room12-pc3")))
        << "the columns still line up";
}

TEST_F(ResultsTool, CsvIsUtf8WithAHeaderAndSafeCells)
{
    const ToolRun r =
        run({QStringLiteral("export"), QStringLiteral("--csv")}, true, QStringLiteral("Europe/Moscow"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.rawOut.startsWith("\xEF\xBB\xBF")) << "a byte order mark tells spreadsheets it is UTF-8";
    const QStringList rows =
        QString::fromUtf8(r.rawOut.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("попытка;начало;конец;учётная запись")));
    // Eighteen separators mean nineteen columns. A new column changes this count and the row
    // endings compared below.
    EXPECT_EQ(rows[0].count(u';'), 18);
    EXPECT_TRUE(
        rows[0].endsWith(QStringLiteral(";оценка;закончена;отпечаток теста;записал;условия;время вышло")))
        << "agreeing with «попытка»";
    // The seeded 08:05 UTC is 11:05 in Moscow, three hours ahead. Unlike the list, the export
    // writes seconds.
    EXPECT_TRUE(rows[1].contains(QStringLiteral(";2024-09-02 11:05:00;")))
        << "local time, as a date to spreadsheets";
    // Read from the right: time not up, no options, not checked, no fingerprint, finished 0, and
    // words in place of the mark. The export says «не проверено» even though no judge is set up
    // here, whereas the list stays silent in that case.
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(";1;1;не закончена;0;;не проверено;;0")))
        << "unfinished: said so, as the Results page's CSV says it";
    // The cell gets an apostrophe in front of the equals sign, so that it is read as text, and
    // quotes because of the semicolon inside.
    EXPECT_TRUE(rows[3].contains(QStringLiteral(";\"'=Сидорова; Оля\";7Б;"))) << rows[3].toStdString();

    const QString file = dir.filePath(QStringLiteral("answers.csv"));
    const ToolRun answers =
        run({QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--answers"),
             QStringLiteral("--separator"), QStringLiteral(","), QStringLiteral("-o"), file});
    ASSERT_EQ(answers.code, 0) << answers.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The heading, then a row for each question of the attempts in order of start: three of
    // ivanov's, one of the unfinished attempt and two of olga's would sum to the same seven lines
    // in any order.
    EXPECT_EQ(lines.size(), 1 + 3 + 2 + 1) << "a row per question asked";
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",1,h1,Q1,1,1,1"))) << lines[1].toStdString();
}

TEST_F(ResultsTool, CsvCellsAreQuotedAndKeptAsText)
{
    // The apostrophe goes in before the quoting. For -"q" the cell first becomes '-"q", then its
    // inner quotes are doubled and the whole is wrapped, giving "'-""q""". A plain +1 needs the
    // apostrophe but no quotes, and formula signs further inside, as in inner=+, change nothing.
    const struct
    {
        const char* name;
        const char* separator;
        const char* cell;
    } cases[] = {
        {"a\"b", ";", "\"a\"\"b\""},
        {"две\nстроки", ";", "\"две\nстроки\""},
        {"cr\rhere", ";", "\"cr\rhere\""},
        {"+1", ";", "'+1"},
        {"-\"q\"", ";", "\"'-\"\"q\"\"\""},
        {"@sum;x", ";", "\"'@sum;x\""},
        // Every separator a spreadsheet may split at is quoted, whichever one this file uses.
        {"a;b", "tab", "\"a;b\""},
        {"a,b", ";", "\"a,b\""},
        {"a\tb", ",", "\"a\tb\""},
        {"a\tb", "tab", "\"a\tb\""},
        {"a,b", ",", "\"a,b\""},
        {"inner=+", ";", "inner=+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case starts from an empty database, so the counts below come from its single
            // attempt. The block closes the store before the tool runs.
            QFile::remove(database);
            LocalStore store(database);
            Attempt a = attemptWith({1});
            a.pupilName = QString::fromUtf8(c.name);
            a.questions[0].firstLine = QString::fromUtf8(c.name);
            store.keep(a);
        }
        const QString separator = QString::fromLatin1(c.separator);
        // The command line takes the word tab, while the file holds the character itself.
        const QString sep = separator == QStringLiteral("tab") ? QStringLiteral("\t") : separator;
        const QString cell = QString::fromUtf8(c.cell);
        const ToolRun attempts = run(
            {QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--separator"), separator});
        ASSERT_EQ(attempts.code, 0) << attempts.err.toStdString();
        // Searching with a separator on both sides proves that the whole cell matches, not a part
        // of a longer one.
        EXPECT_TRUE(attempts.out.contains(sep + cell + sep)) << attempts.out.toStdString();
        const ToolRun answers = run({QStringLiteral("export"), QStringLiteral("--csv"),
                                     QStringLiteral("--answers"), QStringLiteral("--separator"), separator});
        ASSERT_EQ(answers.code, 0) << answers.err.toStdString();
        // The text was stored both as the typed name and as the question's first line, so the one
        // row of the answers export has it twice.
        EXPECT_EQ(answers.out.count(sep + cell + sep), 2) << answers.out.toStdString();
    }
}

TEST_F(ResultsTool, WhatAPupilTypedReachesNeitherTheTerminalNorASpreadsheetRaw)
{
    {
        LocalStore store(database);
        Attempt x = attemptWith({1}, {}, 30);
        // The fields carry terminal sequences that set the window title, clear the screen and move
        // the cursor, along with a tab, a carriage return, the right-to-left override U+202E and
        // the one-character control U+009B.
        x.login = QStringLiteral("kolya\x1b]0;owned\x07");
        x.fullName = QString();
        x.pupilName = QStringLiteral("\x1b[2J\x1b[HЧисто");
        x.pupilClass = QStringLiteral("\t=1+1");
        x.host = QStringLiteral("\rpc\u202Eкод\x9b");
        store.keep(x);
    }
    const ToolRun list = run({QStringLiteral("list")});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    // The line break is the one control character allowed. U+202E is tested by number because
    // Unicode classes it as a format character, which Other_Control does not cover.
    for (const QChar c : list.out)
        EXPECT_TRUE(c == u'\n' || (c.category() != QChar::Other_Control && c.unicode() != 0x202E))
            << "a raw U+" << std::hex << unsigned(c.unicode()) << " reaches the terminal";
    // In the list each such character is spelled out as \x{..} with its hexadecimal code, so the
    // teacher can still see what was typed. The two spaces before \x{0D} are the gap between the
    // pupil and computer columns.
    EXPECT_TRUE(list.out.contains(
        QStringLiteral("kolya\\x{1B}]0;owned\\x{07} (введено имя: \\x{1B}[2J\\x{1B}[HЧисто) "
                       "(\\x{09}=1+1)  \\x{0D}pc\\x{202E}код\\x{9B}")))
        << list.out.toStdString();

    // A cell beginning with a tab or a carriage return is a formula to some spreadsheets too.
    const ToolRun csv = run({QStringLiteral("export"), QStringLiteral("--csv")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    const QString text = QString::fromUtf8(csv.rawOut);
    // The export keeps the characters as they are, unlike the list, and relies on the leading
    // apostrophe and the quotes.
    EXPECT_TRUE(text.contains(QStringLiteral(";\"'\t=1+1\";"))) << csv.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(";\"'\rpc\u202Eкод\x9b\";"))) << csv.out.toStdString();
}

TEST_F(ResultsTool, OutputsAreNeverDevicesFifosOrLinksAnotherAccountPut)
{
    // What the teacher names with -o (a mistyped /dev/null, a FIFO) is refused and stays.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString device = dir.filePath(QStringLiteral("null"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    // Major 1, minor 3 is the null device on Linux. Making a device node needs privileges there;
    // without them this ASSERT ends the test.
    ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    // Uses lstat, so a link is reported as a link and not as what it points to. The structure
    // starts zeroed: if the path is gone the result is 0, which equals none of the expected kinds.
    const auto kindOf = [](const QString& path) {
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & S_IFMT;
    };
    // In a folder every account may write, a pupil puts a link where the teacher will write.
    ClassFolder shared(0, 0, 01777);
    const QString victim = shared.outside(QStringLiteral("passwd"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("root:x:0:0\n") > 0);
    }
    const QString link = shared.file(QStringLiteral("report.html"));
    // The link is made in a child process so that the drop to the pupil's account does not touch
    // this one, which goes on to run the tool as the teacher. The child answers 0 only if both the
    // drop and the link succeeded.
    ASSERT_EQ(runInChild([&] {
                  return dropToPupil() && ::symlink(QFile::encodeName(victim).constData(),
                                                    QFile::encodeName(link).constData()) == 0
                             ? 0
                             : 1;
              }),
              0);

    const struct
    {
        QString output;
        mode_t kind;
        QString message;
    } cases[] = {
        {fifo, S_IFIFO, QStringLiteral("не обычный файл (канал)")},
        {device, S_IFCHR, QStringLiteral("не обычный файл (устройство)")},
        {link, S_IFLNK, QStringLiteral("символическая ссылка")},
    };
    for (const auto& c : cases) {
        for (const QStringList& command : {QStringList{QStringLiteral("report")},
                                           QStringList{QStringLiteral("export"), QStringLiteral("--csv")}}) {
            SCOPED_TRACE((command.join(u' ') + u' ' + c.output).toStdString());
            const ToolRun r = run(command + QStringList{QStringLiteral("-o"), c.output});
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
            // Refusing is not enough: the path must still be the same kind of thing, neither
            // replaced by a regular file nor removed.
            EXPECT_EQ(kindOf(c.output), c.kind);
        }
    }
    // The file behind the link has to keep its content, which shows that nothing was written
    // through it.
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("root:x:0:0\n"));
    // Hidden brings out names beginning with a dot, and System lists FIFOs and devices, which
    // Files alone would leave out. The list is sorted by name, so the expected names are in that
    // order.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("fifo"), QStringLiteral("null"), QStringLiteral("quiz.ini"),
                           QStringLiteral("results.sqlite")}))
        << "no lock or temporary file is left";
}

TEST_F(ResultsTool, StatusAndReport)
{
    // Names a server, while run still passes --database. Status therefore describes the server but
    // counts the attempts waiting in the local file.
    writeSettings("[results]\nstore=postgresql\nconnection=host=127.0.0.1 port=1 password=hunter2\n");
    const ToolRun status = run({QStringLiteral("status")});
    ASSERT_EQ(status.code, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("сервер PostgreSQL: host='127.0.0.1' port='1'")))
        << status.out.toStdString();
    EXPECT_FALSE(status.out.contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(status.err.contains(QStringLiteral("пароль"))) << "the dropped password is warned about";
    EXPECT_TRUE(status.out.contains(QStringLiteral("Ждут отправки: 1\n")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("Сбоев записи: 0\n")));

    // Nothing listens on port 1: the attempt waits on, and the failure is counted.
    const ToolRun send = run({QStringLiteral("send")});
    EXPECT_EQ(send.code, 1);
    EXPECT_TRUE(send.err.contains(QStringLiteral("Ждут отправки: 1."))) << send.err.toStdString();
    // The failed send is remembered in the store: the count was 0 in the status above and is 1
    // here, so the order of these runs matters.
    EXPECT_TRUE(run({QStringLiteral("status")}).out.contains(QStringLiteral("Сбоев записи: 1, последний")));

    const QString page = dir.filePath(QStringLiteral("r.html"));
    // The report succeeds although the server named in the settings cannot be reached, as it reads
    // the database given. Its 3 attempts include the one still waiting.
    const ToolRun report = run({QStringLiteral("report"), QStringLiteral("-o"), page});
    ASSERT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_EQ(report.out, QStringLiteral("Отчёт записан: %1 (попыток: 3)\n").arg(page));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<svg class=\"chart marks\""));

    const ToolRun missing = run({QStringLiteral("list"), QStringLiteral("--settings"), settings,
                                 QStringLiteral("--database"), dir.filePath(QStringLiteral("none.sqlite"))},
                                false);
    // A missing database is a failed job, code 1, and not a wrong command line.
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("нет базы результатов")));
}

TEST_F(ResultsTool, ReportPicksATestByItsFileOrFingerprintAndReadsItsAnswers)
{
    // The test file as the quiz opened it: two records.
    QByteArray file;
    for (int n = 1; n <= 2; ++n) {
        TQuestionRec rec = zeroRecord();
        storeText(rec.QuestionLine1, QStringLiteral("Вопрос %1").arg(n));
        storeText(rec.answer(0), QStringLiteral("Верный %1").arg(n));
        storeText(rec.answer(1), QStringLiteral("Ловушка %1").arg(n));
        // Choices count from 1 and answer() from 0, so choice 1 is «Верный» and choice 2 is
        // «Ловушка».
        rec.RightAnswer = 1;
        file.append(reinterpret_cast<const char*>(recordBytes(rec)), kRecordSize);
    }
    const QString test = dir.filePath(QStringLiteral("tovi.rec"));
    {
        QFile f(test);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // Taken once the block above has closed the file, so the fingerprint covers both records.
    const QString sha = fileSha256(test);
    {
        LocalStore store(database);
        for (int i = 0; i < 3; ++i) {
            // The first attempt chooses 1 and 1, the other two 1 and 2. The second question is
            // thus answered with «Ловушка 2» by 2 of 3, the figure expected in the page below.
            Attempt a = attemptWith({1, i == 0 ? 1 : 2}, {}, 30 + i);
            for (int n = 0; n < 2; ++n)
                a.questions[static_cast<size_t>(n)].recordHash =
                    recordHash(file.mid(n * kRecordSize, kRecordSize));
            a.testSha256 = sha;
            a.questionsFolder = dir.path();
            store.keep(a);
        }
    }
    const QString page = dir.filePath(QStringLiteral("r.html"));
    // Runs the report and returns the result with the text of the page, or an empty string if
    // there is no page to open. Each call writes to the same path.
    auto report = [&](const QStringList& extra) {
        const ToolRun r = run(QStringList{QStringLiteral("report"), QStringLiteral("-o"), page} + extra);
        QFile f(page);
        return std::pair{r, f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString()};
    };
    const auto [all, allPage] = report({});
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    // The three attempts added here form one section. The seeded three have no fingerprint and
    // share the other.
    EXPECT_EQ(allPage.count(QStringLiteral("<section class=\"test\"")), 2) << "this test and the unknown one";
    EXPECT_TRUE(allPage.contains(QStringLiteral("тест не опознан")));
    EXPECT_TRUE(allPage.contains(QStringLiteral("чаще всего выбирали 2 «Ловушка 2» — 2 из 3")))
        << "texts from the test's own folder, where the file is still the same";

    // The same test is named once by its path and once by its fingerprint in capitals, so letter
    // case in a fingerprint must not matter. The database holds six attempts, and both ways have
    // to pick the three of this test.
    for (const QString& which : {test, sha.toUpper()}) {
        SCOPED_TRACE(which.toStdString());
        const auto [one, onePage] =
            report({QStringLiteral("--test"), which, QStringLiteral("--sort"), QStringLiteral("mark")});
        ASSERT_EQ(one.code, 0) << one.err.toStdString();
        EXPECT_EQ(one.out, QStringLiteral("Отчёт записан: %1 (попыток: 3)\n").arg(page));
        EXPECT_EQ(onePage.count(QStringLiteral("<section class=\"test\"")), 1);
        EXPECT_TRUE(onePage.contains(QStringLiteral("<td>Ловушка 1</td>")));
        EXPECT_TRUE(onePage.contains(QStringLiteral("По порядку: по оценке, с низших.")));
        const ToolRun csv =
            run({QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--test"), which});
        ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
        EXPECT_EQ(csv.out.count(QStringLiteral("\r\n")), 1 + 3) << "the header and this test's attempts";
        EXPECT_EQ(csv.out.count(sha), 3);
    }

    // The file changed since: its attempts are no longer this file's, and nothing is written.
    {
        QFile f(test);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // One more zeroed record is enough to give the file another fingerprint. The attempts keep
        // the old one, so asking by path now finds none of them, while asking by the old
        // fingerprint still does, though without the texts.
        f.write(QByteArray(kRecordSize, '\0'));
    }
    // Without this the page of an earlier report would still be there and the check that none was
    // written would fail.
    QFile::remove(page);
    const ToolRun changed =
        run({QStringLiteral("report"), QStringLiteral("-o"), page, QStringLiteral("--test"), test});
    EXPECT_EQ(changed.code, 1);
    EXPECT_TRUE(changed.err.contains(QStringLiteral("отчёт не записан"))) << changed.err.toStdString();
    EXPECT_FALSE(QFile::exists(page));
    const auto [bySha, byShaPage] = report({QStringLiteral("--test"), sha});
    ASSERT_EQ(bySha.code, 0);
    EXPECT_FALSE(byShaPage.contains(QStringLiteral("Ловушка"))) << "a changed file's texts are not used";

    const ToolRun missing = run({QStringLiteral("report"), QStringLiteral("-o"), page,
                                 QStringLiteral("--test"), dir.filePath(QStringLiteral("none.rec"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("не прочитать файл вопросов")))
        << missing.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("export"), QStringLiteral("--csv"), QStringLiteral("--test"),
                   dir.filePath(QStringLiteral("none.rec"))})
                  .code,
              1);
    EXPECT_EQ(run({QStringLiteral("report"), QStringLiteral("-o"), page, QStringLiteral("--sort"),
                   QStringLiteral("surname")})
                  .code,
              2);
}

TEST_F(ResultsTool, TheOptionsAnAttemptRanUnderAndItsEndByTimeAreShown)
{
    {
        LocalStore store(database);
        Attempt timed = attemptWith({1, 0, 0}, {}, 30);
        timed.login = QStringLiteral("timed");
        // Two days on makes it the last row, after olga's. The end is set from the moved start.
        timed.started = timed.started.addDays(2);
        timed.ended = timed.started.addSecs(120);
        timed.mark = 2;
        timed.examOptions = QStringLiteral("shuffle=both draw=3 time=2");
        timed.endedByTime = true;
        store.keep(timed);
    }
    const QStringList lines = run({QStringLiteral("list")}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    // The time-up words join the mark's cell, and the options follow after the column gap.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("2, время вышло  условия: shuffle=both draw=3 time=2")))
        << lines[4].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("4"))) << "rows without options are as they were";

    const QStringList csv = run({QStringLiteral("export"), QStringLiteral("--csv")})
                                .out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 5);
    EXPECT_TRUE(csv[4].endsWith(QStringLiteral(";не проверено;shuffle=both draw=3 time=2;1")))
        << csv[4].toStdString();
    // The same last columns for an attempt without options: an empty cell and a 0.
    EXPECT_TRUE(csv[1].endsWith(QStringLiteral(";не проверено;;0")));

    const QString page = dir.filePath(QStringLiteral("r.html"));
    ASSERT_EQ(run({QStringLiteral("report"), QStringLiteral("-o"), page}).code, 0);
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"timeup\">время вышло</span> <span "
                                             "class=\"options\">(shuffle=both draw=3 time=2)</span>")));
    // Just one of the four attempts has options, so a second element of this class would mean that
    // an empty one was written for another row.
    EXPECT_EQ(html.count(QStringLiteral("class=\"options\"")), 1);
}
