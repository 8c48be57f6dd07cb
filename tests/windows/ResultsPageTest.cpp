// SPDX-License-Identifier: GPL-3.0-or-later
// The Results page over a store made with the store's own API: the rows a teacher sees, how the
// filters narrow them, the item analysis being the report's own figures, a pupil's attempt
// question by question, the report handed to the browser, and the exports read back by a real
// spreadsheet program.

#include "windows/teacher/ResultsPage.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Report.h"
#include "support/Attempts.h"
#include "support/Ui.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

using results::Attempt;
using teacher::AttemptModel;
using teacher::ResultsPage;

// Builds a list from UTF-8 literals, so that a whole column or CSV row can be compared in one
// expectation and a failure prints both lists.
QStringList strings(const std::vector<const char*>& texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Made-up test identifiers of 64 characters, as long as a SHA-256 digest in hex. They differ in
// every character, so neither filter choice can match the other's attempts.
const QString kTestA = QString(64, u'a');
const QString kTestB = QString(64, u'b');

// Twelve pupils of 7А on test A over four questions (Q2 and Q3 most get wrong), one of them
// unfinished; three of 7Б on test B a week later.
std::vector<Attempt> fixture()
{
    std::vector<Attempt> out;
    // One row for each pupil: the option chosen for each question, where 1 is the right one and 0
    // means no answer. Over the eleven finished rows Q1 is right 7 times, Q2 5, Q3 3 and Q4 6. The
    // percentages, warnings and chart values expected further down follow from these counts, so a
    // changed digit here changes them too.
    const std::vector<std::vector<int>> answers = {
        {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, {1, 2, 1, 3}, {1, 2, 2, 1},
        {1, 2, 2, 1}, {2, 1, 2, 1}, {2, 2, 2, 1}, {3, 2, 0, 1}, {2, 3, 2, 1}, {2, 2, 2, 1},
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        Attempt a = attemptWith(answers[i], {}, static_cast<int>(i));
        // Marks are set by hand from the number right: {1, 1, 1, 2} has 3 right and gets 4, {1, 1,
        // 2, 2} has 2 and gets 3, {2, 2, 2, 1} has 1 and gets 2. The mark column and its sorting
        // are checked against these.
        a.mark = a.right >= 3 ? 4 : a.right == 2 ? 3 : 2;
        a.login = QStringLiteral("pupil%1").arg(i + 1);
        // The number is padded to two digits, so "Ученик 1" is the beginning of pupils 10, 11 and
        // 12 but not of "Ученик 01". The pupil filter's expected rows depend on that.
        a.fullName = QStringLiteral("Ученик %1").arg(i + 1, 2, 10, QChar(u'0'));
        a.pupilClass = QStringLiteral("7А");
        a.testSha256 = kTestA;
        out.push_back(a);
    }
    // Quotes, the CSV separator and something that looks like a formula in one name: the exports
    // have to bring it back as plain text, still in one cell.
    out[10].fullName = QStringLiteral("Ученик 11 \"=1+1\"; x");
    // An unfinished attempt has no mark. It is counted among the attempts but not among the
    // finished ones, which is why the summary of test A reads 12 and 11 and its percentages are
    // out of 11.
    out[11].finished = false;
    out[11].mark.reset();
    for (int i = 0; i < 3; ++i) {
        Attempt b = attemptWith({1, 1}, {}, i);
        // A week's shift puts test B on other days than test A, so the date filters can part the
        // two. The end is then reckoned from the shifted start; left alone it would lie before it.
        b.started = b.started.addDays(7);
        b.ended = b.started.addSecs(60);
        b.login = QStringLiteral("b%1").arg(i);
        b.fullName = QStringLiteral("Петров %1").arg(i);
        b.pupilClass = QStringLiteral("7Б");
        b.testSha256 = kTestB;
        b.mark = 5;
        out.push_back(b);
    }
    return out;
}

// Empty when the program is not on the PATH; the export test then skips its last part instead of
// failing.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// A file converted to CSV (comma, UTF-8) by LibreOffice, with a profile of its own.
QByteArray throughLibreOffice(const QString& file, const QString& work)
{
    QProcess p;
    // Its home and settings in the test's folder too: it writes there even with a profile named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), work + QStringLiteral("/cache"));
    p.setProcessEnvironment(env);
    p.setProgram(soffice());
    // The numbers in the filter are character codes and a character set: 44 is the comma, 34 the
    // double quote, 76 UTF-8. parseCsv must be given the same comma when it reads the result.
    p.setArguments({QStringLiteral("-env:UserInstallation=file://%1/profile").arg(work),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                    work + QStringLiteral("/out"), file});
    p.start();
    // Two minutes allow for a slow first start with an empty profile. After kill() the second wait
    // lets the process really end before its QProcess is destroyed. The empty result makes the
    // caller's assertion fail.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // The converter names its output after the input: results.xlsx becomes out/results.csv. The
    // subfolder matters, since the page's own results.csv already lies in the work folder and
    // would otherwise be overwritten, leaving the comparison to read one file twice.
    QFile out(work + QStringLiteral("/out/") + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

// A small reader for the CSV written here, by state rather than by splitting: a separator counts
// only outside quotes. The text is cut into lines first, so a cell holding a line break would be
// torn apart, and blank lines are dropped. No cell of these tests holds a line break.
QList<QStringList> parseCsv(QString text, QChar separator)
{
    // A byte order mark left in would become part of the first header cell and make it unequal to
    // "Начало".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        QStringList cells;
        QString cell;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            // Inside quotes a doubled quote stands for one quote character. The text "a ""b""; c"
            // gives the single cell a "b"; c. This must be tested before the plain quote below,
            // which would take the first of the pair for the end of the cell.
            if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted && c == separator) {
                // A separator within quotes does not come here but falls through to the last
                // branch and is kept as text.
                cells << cell;
                cell.clear();
            } else {
                cell += c;
            }
        }
        // The last cell has no separator after it, so it is added here. A line that ends in a
        // separator therefore yields an empty last cell, and rows keep their full width.
        cells << cell;
        rows << cells;
    }
    return rows;
}

// GoogleTest makes a new object of this class for each test, so each one has its own folder,
// database and attempts, and may add to the store without disturbing the others.
class ResultsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = dir.filePath(QStringLiteral("results.sqlite"));
        // A store on the stack goes out of scope before a page opens the same file. The tests that
        // add attempts later do so in blocks of their own for the same reason.
        results::LocalStore store(database);
        for (const Attempt& a : attempts)
            store.keep(a);
    }
    // Hands back a page that has finished reading and reckoning, so a test may look at its rows
    // and figures at once. It reads whatever path the member database holds at that moment; a test
    // can point it at another file first.
    std::unique_ptr<ResultsPage> openPage()
    {
        // No settings file: the database given is read.
        auto page = std::make_unique<ResultsPage>(dir.filePath(QStringLiteral("none.ini")), database);
        page->resize(1100, 760);
        page->show();
        settle(page.get());
        return page;
    }
    // Rows and figures arrive separately, and a changed filter starts the figures again, so both
    // conditions are waited for. qWaitFor runs the event loop meanwhile. Call it after every
    // change of a filter and before reading the summaries; a timeout is recorded as a failure, but
    // the test goes on.
    static void settle(ResultsPage* page)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && !page->summaryPending(); }, 10000));
    }
    // The column of the table as shown, after every row is fetched.
    static QStringList column(ResultsPage* page, int c)
    {
        auto* view = control<QTableView>(page, "attempts");
        QAbstractItemModel* m = view->model();
        // The model hands out its rows in batches and rowCount() counts only those fetched.
        // Without this loop a long table would be compared by its first part. It also changes the
        // model, so a check on rowCount() itself has to come before any call of this.
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    QTemporaryDir dir;
    QString database;
    // Built with the object, before SetUp stores it. Tests take their expected values from this
    // copy in memory: indexes 0 to 11 are test A and 12 to 14 test B.
    std::vector<Attempt> attempts = fixture();
};

TEST_F(ResultsPageTest, ShowsTheStoredAttemptsAndTheFiltersNarrowThem)
{
    auto page = openPage();
    EXPECT_EQ(column(page.get(), AttemptModel::Login),
              strings({"pupil1", "pupil2", "pupil3", "pupil4", "pupil5", "pupil6", "pupil7", "pupil8",
                       "pupil9", "pupil10", "pupil11", "pupil12", "b0", "b1", "b2"}));
    // Rows 8 to 12, where the marks change kind: three pupils with one right answer, the
    // unfinished attempt, then the first of test B.
    EXPECT_EQ(column(page.get(), AttemptModel::Mark).mid(8, 5),
              strings({"2", "2", "2", "не закончена", "5"}));
    // The table shows the start in local time to the minute; the CSV export has the seconds as
    // well.
    EXPECT_EQ(column(page.get(), AttemptModel::Started).first(),
              attempts[0].started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    auto* group = control<QComboBox>(page.get(), "classFilter");
    auto* test = control<QComboBox>(page.get(), "testFilter");
    auto* pupil = control<QLineEdit>(page.get(), "pupilFilter");
    auto* from = control<QDateEdit>(page.get(), "fromDate");
    auto* to = control<QDateEdit>(page.get(), "toDate");
    // One filter set by itself, with the logins that must remain. The loop undoes each before the
    // next, so the cases do not depend on their order.
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::vector<const char*> logins;
    };
    const std::vector<Case> cases = {
        {"class", [&] { group->setCurrentIndex(group->findText(QStringLiteral("7Б"))); }, {"b0", "b1", "b2"}},
        {"pupil, case ignored",
         [&] { typeText(pupil, QStringLiteral("ученик 1")); },
         {"pupil10", "pupil11", "pupil12"}},
        {"test", [&] { test->setCurrentIndex(test->findData(kTestB)); }, {"b0", "b1", "b2"}},
        {"from the day of test B",
         [&] { from->setDate(attempts[12].started.toLocalTime().date()); },
         {"b0", "b1", "b2"}},
        {"to the day of test A",
         [&] { to->setDate(attempts[0].started.toLocalTime().date()); },
         {"pupil1", "pupil2", "pupil3", "pupil4", "pupil5", "pupil6", "pupil7", "pupil8", "pupil9", "pupil10",
          "pupil11", "pupil12"}},
    };
    for (const Case& c : cases) {
        c.set();
        settle(page.get());
        EXPECT_EQ(column(page.get(), AttemptModel::Login), strings(c.logins)) << c.what;
        // There is one summary for each test among the shown rows. Every case here leaves attempts
        // of a single test, so a second section would mean that rows outside the filter were
        // counted.
        ASSERT_EQ(page->summaries().size(), 1u) << c.what;
        EXPECT_EQ(page->summaries()[0].attempts, static_cast<int>(c.logins.size())) << c.what;
        // Back to everything.
        group->setCurrentIndex(0);
        test->setCurrentIndex(0);
        pupil->clear();
        // The earliest date stands for no limit. Taken literally as the last day it would leave no
        // rows, yet all fifteen are expected back after it is set in both fields.
        from->setDate(from->minimumDate());
        to->setDate(to->minimumDate());
        settle(page.get());
        EXPECT_EQ(column(page.get(), AttemptModel::Login).size(), 15) << c.what;
    }
    // Two filters at once, and one that leaves nothing: the summary says so.
    group->setCurrentIndex(group->findText(QStringLiteral("7А")));
    // Each filter alone leaves rows, but the Петров pupils are all in 7Б. An empty result thus
    // shows that the filters are joined by "and".
    typeText(pupil, QStringLiteral("петров"));
    settle(page.get());
    EXPECT_TRUE(column(page.get(), AttemptModel::Login).isEmpty());
    EXPECT_EQ(textOf(page.get(), "summary"), QStringLiteral("Попыток не выбрано."));
    EXPECT_FALSE(control<QWidget>(page.get(), "exportXlsx")->isEnabled());
}

TEST_F(ResultsPageTest, SortsByAColumnOverEveryRowNotOnlyTheFetchedOnes)
{
    auto page = openPage();
    auto* view = control<QTableView>(page.get(), "attempts");
    // Moving the header's indicator sorts the table as a click on the header would. In descending
    // order the unfinished attempt, which has no mark, comes after the lowest one.
    view->horizontalHeader()->setSortIndicator(AttemptModel::Mark, Qt::DescendingOrder);
    const QStringList marks = column(page.get(), AttemptModel::Mark);
    EXPECT_EQ(marks.first(), QStringLiteral("5"));
    EXPECT_EQ(marks.last(), QStringLiteral("не закончена"));
    view->horizontalHeader()->setSortIndicator(AttemptModel::Pupil, Qt::AscendingOrder);
    // П comes before У in the alphabet, so test B's pupils lead although they started a week
    // later.
    EXPECT_EQ(column(page.get(), AttemptModel::Pupil).first(), QStringLiteral("Петров 0"));
}

TEST_F(ResultsPageTest, ItemAnalysisIsTheReportsOwnFigures)
{
    auto page = openPage();
    auto* test = control<QComboBox>(page.get(), "testFilter");
    test->setCurrentIndex(test->findData(kTestA));
    settle(page.get());
    // The same twelve attempts the filter leaves, taken from memory. The page's figures come by
    // way of the store and these do not, so values lost in storing would show up as a difference.
    std::vector<Attempt> shownA(attempts.begin(), attempts.begin() + 12);
    const std::vector<results::Summary> expected = results::summariseByTest(shownA);
    ASSERT_EQ(expected.size(), 1u);
    const QByteArray report = results::htmlReport(shownA, {});
    auto* items = control<QTableWidget>(page.get(), "itemAnalysis");
    ASSERT_EQ(items->rowCount(), 4);
    // Number and percent sign are joined by a no-break space. An ordinary space looks the same in
    // a failure message but does not compare equal.
    const QChar nbsp(0x00A0);
    for (int r = 0; r < 4; ++r) {
        const results::QuestionStats& q = expected[0].questions[static_cast<size_t>(r)];
        const QString facility = results::russianNumber(q.facility * 100, 0) + nbsp + u'%';
        // Discrimination is optional: where it could not be reckoned, the cell holds a dash and
        // not a zero, which would read as a real figure.
        const QString discrimination =
            q.discrimination ? results::russianNumber(*q.discrimination, 2) : QStringLiteral("—");
        EXPECT_EQ(items->item(r, 1)->text(), q.firstLine);
        EXPECT_EQ(items->item(r, 2)->text(), QString::number(q.asked));
        EXPECT_EQ(items->item(r, 3)->text(), facility);
        EXPECT_EQ(items->item(r, 4)->text(), discrimination);
        // The same figures stand in the report's row of that question.
        EXPECT_TRUE(report.contains(
            QStringLiteral("<td class=\"qt\">%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td>"
                           "<td class=\"n\">%4</td>")
                .arg(q.firstLine)
                .arg(q.asked)
                .arg(facility, discrimination)
                .toUtf8()))
            << r;
        EXPECT_EQ(items->item(r, 13)->text().contains(QStringLiteral("большинство ошиблось")), q.mostlyWrong)
            << r;
    }
    // Known figures of this class, so both cannot be wrong alike: Q2 and Q3 are what most got wrong.
    EXPECT_EQ(items->item(0, 3)->text(), QStringLiteral("64") + nbsp + u'%');
    EXPECT_EQ(items->item(1, 13)->text(), QStringLiteral("⚠ большинство ошиблось"));
    EXPECT_EQ(items->item(2, 13)->text(), QStringLiteral("⚠ большинство ошиблось"));
    EXPECT_TRUE(textOf(page.get(), "summary").startsWith(QStringLiteral("Попыток: 12, закончено: 11\n")));

    // The chart beside the table: each question's facility, the marked ones in a set of their own.
    auto* chart = control<QChartView>(page.get(), "itemsChart")->chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QStackedBarSeries*>(chart->series().first());
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->count(), 2);
    // The sets are told apart by position: unmarked questions first, marked ones second. Both hold
    // a value for every question, with 0 in the set a question does not belong to, so the bars
    // stay at their own category when stacked.
    QBarSet *plain = bars->barSets()[0], *marked = bars->barSets()[1];
    ASSERT_EQ(plain->count(), 4);
    ASSERT_EQ(marked->count(), 4);
    for (int r = 0; r < 4; ++r) {
        const results::QuestionStats& q = expected[0].questions[static_cast<size_t>(r)];
        EXPECT_DOUBLE_EQ(plain->at(r), q.flagged() ? 0 : q.facility * 100) << r;
        EXPECT_DOUBLE_EQ(marked->at(r), q.flagged() ? q.facility * 100 : 0) << r;
    }
    // The right answers to Q2 and Q3 add up to 8, so the two marked bars together come to 800 /
    // 11, about 72.7. The tolerance only takes up floating-point rounding.
    EXPECT_NEAR(marked->at(1) + marked->at(2), (4 + 4) * 100.0 / 11, 1e-9) << "Q2 and Q3: 4 of 11 right";
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).first());
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->categories(), strings({"1", "2", "3", "4"}));
}

// Where a judge records the attempts, those it did not record are marked as `quiz-results list`
// marks them; where none does, the column is not shown at all.
TEST_F(ResultsPageTest, AttemptsNoJudgeRecordedAreMarkedUnchecked)
{
    {
        results::LocalStore store(database);
        Attempt judged = attemptWith({1, 1}, {}, 50);
        judged.login = QStringLiteral("judged");
        // One recorded attempt among sixteen is enough: it brings the column into view, and the
        // fifteen from SetUp, which name no recorder, then become unchecked.
        judged.recordedBy = QStringLiteral("quiz-judge@school");
        store.keep(judged);
    }
    auto page = openPage();
    auto* view = control<QTableView>(page.get(), "attempts");
    EXPECT_FALSE(view->isColumnHidden(AttemptModel::Checked));
    const QStringList checked = column(page.get(), AttemptModel::Checked);
    const QStringList logins = column(page.get(), AttemptModel::Login);
    ASSERT_EQ(checked.size(), 16);
    // The expected text is chosen by the login in the same row, so the check does not depend on
    // where the added attempt is sorted.
    for (int r = 0; r < checked.size(); ++r)
        EXPECT_EQ(checked[r], logins[r] == QStringLiteral("judged") ? QStringLiteral("quiz-judge@school")
                                                                    : QStringLiteral("не проверено"))
            << r;
    QTemporaryDir out;
    ASSERT_TRUE(page->exportCsv(out.filePath(QStringLiteral("r.csv"))));
    QFile csv(out.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.readAll()), u';');
    EXPECT_EQ(rows[0].last(), QStringLiteral("Проверено"));
    EXPECT_EQ(rows[1].last(), QStringLiteral("не проверено"));
}

// The pupil is the account's own name; a name typed in the name dialog has a column of its own,
// shown only where some attempt has one, and the pupil filter goes by the account alone.
TEST_F(ResultsPageTest, TheAccountNamesThePupilATypedNameStandsBeside)
{
    EXPECT_TRUE(control<QTableView>(openPage().get(), "attempts")->isColumnHidden(AttemptModel::Typed));
    // Each line gives what is stored and what the two name cells must show. A typed name that
    // differs from the account's only in case and spacing leaves its cell empty; a direction sign
    // is dropped from a typed name; an account with no full name is shown by its login, not by
    // what was typed.
    const struct
    {
        const char* login;
        const char* fullName;
        const char* typed;
        const char* pupil;
        const char* typedCell;
    } cases[] = {
        {"ivanova", "Иванова Анна", "", "Иванова Анна", ""},
        {"ivanova2", "Иванова Анна", "иванова  анна", "Иванова Анна", ""},
        {"sidorov", "Сидоров Олег", "Петров\u202e Вася", "Сидоров Олег", "Петров Вася"},
        {"guest7", "", "Козлова Маша", "guest7", "Козлова Маша"},
        {"petrov", "Петров Вася", "", "Петров Вася", ""},
    };
    // A separate file, so that only these five attempts are in it and the columns can be compared
    // whole. It must be set before openPage(), which reads the member.
    database = dir.filePath(QStringLiteral("names.sqlite"));
    {
        results::LocalStore store(database);
        int minute = 0;
        for (const auto& c : cases) {
            Attempt a = attemptWith({1, 1}, {}, minute++);
            a.login = QString::fromUtf8(c.login);
            a.fullName = QString::fromUtf8(c.fullName);
            a.pupilName = QString::fromUtf8(c.typed);
            store.keep(a);
        }
    }
    auto page = openPage();
    EXPECT_FALSE(control<QTableView>(page.get(), "attempts")->isColumnHidden(AttemptModel::Typed));
    QStringList logins, pupils, typed;
    for (const auto& c : cases) {
        logins << QString::fromUtf8(c.login);
        pupils << QString::fromUtf8(c.pupil);
        typed << QString::fromUtf8(c.typedCell);
    }
    EXPECT_EQ(column(page.get(), AttemptModel::Login), logins);
    EXPECT_EQ(column(page.get(), AttemptModel::Pupil), pupils);
    EXPECT_EQ(column(page.get(), AttemptModel::Typed), typed) << "direction signs dropped";

    QTemporaryDir out;
    ASSERT_TRUE(page->exportCsv(out.filePath(QStringLiteral("r.csv"))));
    QFile csv(out.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.readAll()), u';');
    EXPECT_EQ(rows[0].mid(1, 2), strings({"Ученик", "Введённое имя"}));
    // Row 0 is the header, so row 3 is the third case, sidorov. mid(1, 2) passes over the start
    // and takes the two name columns.
    EXPECT_EQ(rows[3].mid(1, 2), strings({"Сидоров Олег", "Петров Вася"}));

    // Two accounts have "Вася" somewhere: petrov as his own name and sidorov only as a typed one.
    // The filter must find the first and leave out the second.
    typeText(control<QLineEdit>(page.get(), "pupilFilter"), QStringLiteral("вася"));
    settle(page.get());
    EXPECT_EQ(column(page.get(), AttemptModel::Login), strings({"petrov"}))
        << "not the account that typed a classmate's name";

    // The attempt, opened, is named so too.
    control<QLineEdit>(page.get(), "pupilFilter")->clear();
    typeText(control<QLineEdit>(page.get(), "pupilFilter"), QStringLiteral("олег"));
    settle(page.get());
    // The argument is a row of the table as filtered: with "олег" typed, only sidorov is left at
    // row 0.
    page->openAttempt(0);
    // The dialog appears only after the answers have been read, so it is looked for by name until
    // it is there. The single "=" in the condition is meant: it stores the pointer and tests it
    // for null at once.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog = page->findChild<QDialog*>(QStringLiteral("attemptDialog")); }, 10000));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Попытка: Сидоров Олег (введено имя: Петров Вася)"));
    dialog->close();
}

// The exam options an attempt ran under and an end by time are shown as the list shows them,
// in a column that only stores holding such attempts show; the export carries it.
TEST_F(ResultsPageTest, TheConditionsOfAnAttemptAreShownWhereAnyHasThem)
{
    auto plain = openPage();
    EXPECT_TRUE(control<QTableView>(plain.get(), "attempts")->isColumnHidden(AttemptModel::Conditions));
    plain.reset();
    {
        results::LocalStore store(database);
        // The three ways the cell can be filled: options and time run out, joined by a semicolon;
        // options alone; time alone. The fifteen attempts of SetUp have neither and must stay
        // empty.
        const struct
        {
            const char* login;
            const char* options;
            bool byTime;
        } kept[] = {{"timed", "draw=2 time=1", true}, {"drawn", "draw=2", false}, {"cut", "", true}};
        for (const auto& k : kept) {
            Attempt a = attemptWith({1, 1}, {}, 50);
            a.login = QString::fromLatin1(k.login);
            a.examOptions = QString::fromLatin1(k.options);
            a.endedByTime = k.byTime;
            store.keep(a);
        }
    }
    auto page = openPage();
    EXPECT_FALSE(control<QTableView>(page.get(), "attempts")->isColumnHidden(AttemptModel::Conditions));
    const QStringList conditions = column(page.get(), AttemptModel::Conditions);
    const QStringList logins = column(page.get(), AttemptModel::Login);
    const std::map<QString, QString> want = {
        {QStringLiteral("timed"), QStringLiteral("draw=2 time=1; время вышло")},
        {QStringLiteral("drawn"), QStringLiteral("draw=2")},
        {QStringLiteral("cut"), QStringLiteral("время вышло")}};
    ASSERT_EQ(conditions.size(), 18);
    for (int r = 0; r < conditions.size(); ++r) {
        const auto w = want.find(logins[r]);
        EXPECT_EQ(conditions[r], w == want.end() ? QString() : w->second) << logins[r].toStdString();
    }
    QTemporaryDir out;
    ASSERT_TRUE(page->exportCsv(out.filePath(QStringLiteral("r.csv"))));
    QFile csv(out.filePath(QStringLiteral("r.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.readAll()), u';');
    EXPECT_EQ(rows[0].last(), QStringLiteral("Условия"));
    // The export keeps the order of the table, one line lower because of its header. The check for
    // -1 comes first, as an unfound login would otherwise point at the header row.
    const qsizetype timed = logins.indexOf(QStringLiteral("timed"));
    ASSERT_GE(timed, 0);
    EXPECT_EQ(rows[timed + 1].last(), QStringLiteral("draw=2 time=1; время вышло"));
}

TEST_F(ResultsPageTest, AJudgeInTheSettingsMarksEveryAttemptItDidNotRecord)
{
    // A judge named in the settings shows the column even though no stored attempt names a
    // recorder. The plain page below, over the same database but without these settings, has the
    // column hidden and its cells empty.
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[exam]\njudge=/run/velt-quiz/judge.sock\n");
    f.close();
    ResultsPage page(ini, database);
    page.show();
    settle(&page);
    EXPECT_FALSE(control<QTableView>(&page, "attempts")->isColumnHidden(AttemptModel::Checked));
    EXPECT_EQ(column(&page, AttemptModel::Checked), QStringList(15, QStringLiteral("не проверено")));

    auto plain = openPage();
    EXPECT_TRUE(control<QTableView>(plain.get(), "attempts")->isColumnHidden(AttemptModel::Checked));
    EXPECT_EQ(column(plain.get(), AttemptModel::Checked), QStringList(15, QString()));
}

// The page reads the store quiz-results reads: with no server named, the judge's store on this
// computer before the local file, a database given as it stands. It names the store, and says
// how many attempts still wait in the judge's outbox, whichever store it reads.
TEST_F(ResultsPageTest, NamesTheStoreItReadsAndWhatWaitsInTheJudgesOutbox)
{
    const QString judged = dir.filePath(QStringLiteral("judge.sqlite"));
    {
        results::LocalStore store(judged);
        Attempt kept = attemptWith({1, 1}, {}, 50);
        kept.login = QStringLiteral("judged");
        store.keep(kept);
        Attempt waiting = attemptWith({1}, {}, 51);
        waiting.login = QStringLiteral("waiting");
        // Adding to the outbox also makes the attempt part of the judge's store: "waiting" is
        // expected among the rows, though only "judged" was kept directly. The outbox holds one
        // attempt, hence the 1 in the status text.
        results::Outbox(store).add(waiting);
    }
    QTemporaryDir home;
    const QString local = home.filePath(QStringLiteral("velt/results.sqlite"));
    {
        Attempt own = attemptWith({1}, {}, 52);
        own.login = QStringLiteral("local-only");
        results::LocalStore(local).keep(own);
    }
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    // Has to be set before a page is made, so that its local store is looked for in the temporary
    // folder and not among the data of whoever runs the tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString pending = QStringLiteral("ждут отправки в очереди службы проверки этого компьютера: 1");
    // Three situations: the judge's store exists and is read; it is missing, so the local file is
    // read and nothing is said to wait; a database is given and wins, while the judge's outbox is
    // still counted.
    struct Case
    {
        QString store;    // [exam] store
        QString database; // given to the page
        QStringList logins;
        QString label;
        bool pendingShown;
    } cases[] = {
        {judged,
         {},
         strings({"judged", "waiting"}),
         QStringLiteral("база службы проверки %1").arg(judged),
         true},
        {dir.filePath(QStringLiteral("missing.sqlite")),
         {},
         strings({"local-only"}),
         QStringLiteral("база SQLite %1").arg(local),
         false},
        {judged, local, strings({"local-only"}), QStringLiteral("база SQLite %1").arg(local), true},
    };
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    for (const Case& c : cases) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[exam]\nstore=%1\n").arg(c.store).toUtf8());
        f.close();
        ResultsPage page(ini, c.database);
        page.show();
        settle(&page);
        EXPECT_EQ(column(&page, AttemptModel::Login), c.logins) << c.label.toStdString();
        const QString status = textOf(&page, "resultsStatus");
        EXPECT_TRUE(status.startsWith(c.label + QStringLiteral(": показано"))) << status.toStdString();
        EXPECT_EQ(status.contains(pending), c.pendingShown) << status.toStdString();
    }
    // qgetenv gives a null array for a variable that was not set. Writing that back would leave it
    // set but empty, so it is removed instead.
    if (oldHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldHome);
}

// Ctrl+R reads the store again (F5 is the workspace's "Попробовать"): what was added since shows.
TEST_F(ResultsPageTest, CtrlRReadsTheStoreAgain)
{
    auto page = openPage();
    // A key press reaches the page's shortcut only when its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    Attempt late = attemptWith({1, 1}, {}, 30);
    late.login = QStringLiteral("late");
    results::LocalStore(database).keep(late);
    int loaded = 0;
    // Connected after the first reading has ended, so the counter sees only the one the keys
    // start. The figures may come later than the rows, hence settle() after it.
    QObject::connect(page.get(), &ResultsPage::loaded, [&] { ++loaded; });
    QTest::keyClick(page.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded == 1; }, 10000));
    settle(page.get());
    EXPECT_TRUE(column(page.get(), AttemptModel::Login).contains(QStringLiteral("late")));
}

// Reading shows how much of the store is read, counted first, and the teacher can stop it: the
// attempts read so far stay, and the page says how many were not.
TEST_F(ResultsPageTest, LoadingShowsItsShareAndCanBeStopped)
{
    // Enough attempts that the reading can be caught halfway; the 15 are those SetUp stored.
    const int total = 40000 + 15;
    {
        std::vector<Attempt> many;
        for (int i = 0; i < total - 15; ++i) {
            Attempt a = attemptWith({1, 2, 1}, {}, i % 60);
            // Starts 30 to 69 days later, a thousand to each day, so all of them come after the
            // attempts of SetUp.
            a.started = a.started.addDays(30 + i / 1000);
            many.push_back(a);
        }
        results::LocalStore(database).keep(many);
    }
    // Made here and not by openPage(), which would return only when the reading was over and there
    // was nothing left to stop.
    ResultsPage page(dir.filePath(QStringLiteral("none.ini")), database);
    auto* bar = control<QProgressBar>(&page, "resultsProgress");
    auto* stop = control<QPushButton>(&page, "cancelResults");
    page.show();
    ASSERT_TRUE(page.isLoading());
    // Waits for the first progress, or for the end if that comes first. The next assertion tells
    // the two apart, so a machine that reads everything at once gives a clear message instead of a
    // puzzling failure later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0 || !page.isLoading(); }, 20000));
    ASSERT_TRUE(page.isLoading()) << "read before the test could stop it";
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(bar->maximum(), total) << "the store's count, known before the reading";
    EXPECT_LT(bar->value(), total);
    QTest::mouseClick(stop, Qt::LeftButton);
    settle(&page);
    const int read = page.model().shownCount();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, total);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(stop->isVisible());
    // arg() replaces every place with the lowest number, so the count read fills all three of the
    // %1 and the total fills %2.
    EXPECT_TRUE(textOf(&page, "resultsStatus")
                    .endsWith(QStringLiteral("показано %1 из %1; чтение прервано: прочитано %1 из %2, "
                                             "остальные не показаны")
                                  .arg(read)
                                  .arg(total)))
        << textOf(&page, "resultsStatus").toStdString();
    // The attempts belong to more than one test, so the sections are added up. The sum must equal
    // the rows read, not the store's total.
    int summarised = 0;
    for (const results::Summary& section : page.summaries())
        summarised += section.attempts;
    EXPECT_EQ(summarised, read) << "the figures are those of the attempts read";

    // Read again to the end.
    page.reload();
    settle(&page);
    EXPECT_EQ(page.model().shownCount(), total);
    EXPECT_FALSE(textOf(&page, "resultsStatus").contains(QStringLiteral("прервано")));
}

TEST_F(ResultsPageTest, AnAttemptOpensQuestionByQuestion)
{
    auto page = openPage();
    page->openAttempt(9); // answers 3, 2, none, 1 to questions whose right answer is 1
    // Its answers are read from the store when it is opened.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog = page->findChild<QDialog*>(QStringLiteral("attemptDialog")); }, 10000));
    auto* table = control<QTableWidget>(dialog, "attemptQuestions");
    ASSERT_EQ(table->rowCount(), 4);
    // The expected cells for {3, 2, 0, 1}: the 0 is shown as no answer and counts as wrong, the
    // same as a wrong option.
    const QStringList given = strings({"3", "2", "нет ответа", "1"}),
                      right = strings({"нет", "нет", "нет", "да"});
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(table->item(r, 1)->text(), QStringLiteral("Q%1").arg(r + 1));
        EXPECT_EQ(table->item(r, 2)->text(), given[r]);
        EXPECT_EQ(table->item(r, 3)->text(), QStringLiteral("1"));
        EXPECT_EQ(table->item(r, 4)->text(), right[r]);
    }
    EXPECT_TRUE(textOf(dialog, "attemptHeader").startsWith(QStringLiteral("Ученик 10 (7А), pupil10")));
    dialog->close();
}

TEST_F(ResultsPageTest, TheReportOfTheShownRowsGoesToTheBrowser)
{
    auto page = openPage();
    auto* group = control<QComboBox>(page.get(), "classFilter");
    group->setCurrentIndex(group->findText(QStringLiteral("7Б")));
    settle(page.get());
    QUrl opened;
    // Takes the place of the browser: it notes the address and returns true, as if the page had
    // been opened. The report is written before this call, so the file can be read straight after
    // openReport().
    page->setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    ASSERT_TRUE(page->openReport());
    ASSERT_TRUE(opened.isLocalFile());
    QFile f(opened.toLocalFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("Петров 1"));
    EXPECT_FALSE(html.contains("Ученик 01")) << "only the rows shown";
    EXPECT_TRUE(html.contains("класс «7Б»")) << "the selection in words";
}

TEST_F(ResultsPageTest, ExportsTheShownRowsToCsvAndToASpreadsheetWithTheSameCells)
{
    auto page = openPage();
    auto* test = control<QComboBox>(page.get(), "testFilter");
    test->setCurrentIndex(test->findData(kTestA));
    settle(page.get());
    QTemporaryDir out;
    // With KEEP_EXPORT set to anything but an empty value, the folder stays after the test and the
    // exported files can be looked at.
    out.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_EXPORT"));
    const QString csv = out.filePath(QStringLiteral("results.csv")),
                  xlsx = out.filePath(QStringLiteral("results.xlsx"));
    ASSERT_TRUE(page->exportCsv(csv));
    ASSERT_TRUE(page->exportXlsx(xlsx));
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csvFile.readAll();
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding; Cyrillic
    // text may be garbled without it.
    ASSERT_TRUE(csvBytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(csvBytes), u';');
    ASSERT_EQ(rows.size(), 13);
    // Only nine columns: the typed name, the recorder and the conditions are left out, as no
    // attempt here has them. The cells G2 to I2 checked below depend on this.
    EXPECT_EQ(rows[0], strings({"Начало", "Ученик", "Класс", "Учётная запись", "Компьютер", "Тест", "Задано",
                                "Верно", "Оценка"}));
    EXPECT_EQ(rows[1],
              QStringList{attempts[0].started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))} +
                  strings({"Ученик 01", "7А", "pupil1", "room12-pc3"}) + QStringList{kTestA} +
                  strings({"4", "3", "4"}));
    EXPECT_EQ(rows[11][1], QStringLiteral("Ученик 11 \"=1+1\"; x"));
    EXPECT_EQ(rows[12].last(), QStringLiteral("не закончена"));

    // Typed cells: the start a date (a day number with a date format), the counts numbers.
    QProcess unzip;
    // An xlsx file is a zip archive, so the sheet is unpacked to standard output and its cells are
    // examined as they were written, before any program interprets them.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    const QRegularExpressionMatch date =
        QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"\\d+\"><v>([0-9.]+)</v></c>")).match(sheet);
    ASSERT_TRUE(date.hasMatch()) << sheet.left(2000).toStdString();
    const QDateTime local = attempts[0].started.toLocalTime();
    // Spreadsheets store a moment as days since 30 December 1899, with the time as a fraction:
    // noon adds 0.5. The tolerance of a millionth of a day is under a tenth of a second, so the
    // seconds are checked too.
    const double day = static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
                       local.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(date.captured(1).toDouble(), day, 1e-6);
    EXPECT_TRUE(sheet.contains(
        QStringLiteral("<c r=\"G2\"><v>4</v></c><c r=\"H2\"><v>3</v></c><c r=\"I2\"><v>4</v></c>")));

    // Everything above needs no LibreOffice and has been checked by now; only the reading back is
    // skipped.
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
    const QByteArray converted = throughLibreOffice(xlsx, out.path());
    ASSERT_FALSE(converted.isEmpty()) << "LibreOffice did not convert the file";
    // The same cells must come out of both exports, dates included: the date format in the sheet
    // has to show the day number just as the CSV writes it.
    EXPECT_EQ(parseCsv(QString::fromUtf8(converted), u','), rows);
}

// Over more attempts than one batch the view is handed them a batch at a time, while the
// filters, the sorting and the summary see all of them.
TEST_F(ResultsPageTest, ManyAttemptsAreFetchedABatchAtATime)
{
    {
        results::LocalStore store(database);
        for (int i = 0; i < 3 * AttemptModel::kBatch; ++i) {
            Attempt a = attemptWith({1, 2}, {}, i % 60);
            // Every sixty attempts the start moves on by another hour, so the starts do not
            // repeat: i = 125 gets the offset 5 and three hours more.
            a.started = a.started.addSecs(3600 * (i / 60 + 1));
            a.testSha256 = kTestB;
            a.mark = 3;
            store.keep(a);
        }
    }
    auto page = openPage();
    auto& model = page->model();
    EXPECT_EQ(model.shownCount(), 15 + 3 * AttemptModel::kBatch);
    // Checked before anything calls column(), which would fetch all rows. Two batches are allowed,
    // since the view may ask for another by itself when it is shown.
    EXPECT_LE(model.rowCount(), 2 * AttemptModel::kBatch);
    EXPECT_TRUE(model.canFetchMore({}));
    ASSERT_EQ(page->summaries().size(), 2u);
    // The second section is test B: its three attempts from SetUp and the three batches added
    // here, though the view has not fetched them all.
    EXPECT_EQ(page->summaries()[1].attempts, 3 + 3 * AttemptModel::kBatch);
}

} // namespace
