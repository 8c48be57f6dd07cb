// SPDX-License-Identifier: GPL-3.0-or-later
// The Results page over the school's PostgreSQL server (started for these tests by
// tests/support/pg-test-server.sh, a CTest fixture), read as its teacher role: the same rows,
// figures and attempts as over a local store holding the same attempts.

#include "core/exam/Grading.h"
#include "core/results/LocalStore.h"
#include "support/Attempts.h"
#include "support/Modal.h"
#include "support/PgState.h"
#include "support/ServerSend.h"
#include "support/Ui.h"
#include "windows/teacher/ResultsPage.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using results::Attempt;
using teacher::AttemptModel;
using teacher::ResultsPage;

// Attempts the server takes (their figures agree with their answers), of a test of this run's own,
// so that the other tests' attempts on the same server are filtered out.
std::vector<Attempt> fixture(const QString& test)
{
    const std::vector<std::vector<int>> answers = {{1, 1, 1, 2}, {1, 1, 2, 2}, {1, 2, 1, 3}, {1, 2, 2, 1},
                                                   {2, 1, 2, 1}, {3, 2, 0, 1}, {1, 1, 1, 1}};
    std::vector<Attempt> out;
    for (size_t i = 0; i < answers.size(); ++i) {
        Attempt a = attemptWith(answers[i], {}, static_cast<int>(i));
        a.login = QStringLiteral("srv%1").arg(i);
        a.pupilName = QStringLiteral("Ученик %1").arg(i);
        a.pupilClass = i < 4 ? QStringLiteral("8А") : QStringLiteral("8Б");
        a.testSha256 = test;
        a.fingerprint = results::sequenceHash(a.questions);
        a.mark = exam::markFor(static_cast<std::uint16_t>(a.right), static_cast<std::uint16_t>(a.asked));
        out.push_back(a);
    }
    out.back().finished = false;
    out.back().mark.reset();
    return out;
}

QStringList column(ResultsPage& page, int c)
{
    QAbstractItemModel* m = control<QTableView>(&page, "attempts")->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

QStringList itemCells(ResultsPage& page)
{
    auto* items = control<QTableWidget>(&page, "itemAnalysis");
    QStringList out;
    for (int r = 0; r < items->rowCount(); ++r)
        for (int c = 0; c < items->columnCount(); ++c)
            out << (items->item(r, c) ? items->item(r, c)->text() : QString());
    return out;
}

void settle(ResultsPage& page)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.isLoading() && !page.summaryPending(); }, 30000));
}

TEST(ResultsPageServer, ShowsTheSameRowsAndFiguresAsOverALocalStore)
{
    const QString pupil = stateValue("pupil"), teacher = stateValue("teacher");
    ASSERT_FALSE(pupil.isEmpty()) << "no test server: " << QUIZ_PG_STATE;
    const QString test = QString::fromLatin1(
        QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex());
    const std::vector<Attempt> attempts = fixture(test);
    for (const Attempt& a : attempts)
        sendToServer(pupil, a);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("results.sqlite"));
    results::LocalStore(database).keep(attempts);
    const QString ini = dir.filePath(QStringLiteral("quiz.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[results]\nstore=postgresql\nconnection=\"%1\"\n").arg(teacher).toUtf8());
    f.close();

    ResultsPage server(ini), local(dir.filePath(QStringLiteral("none.ini")), database);
    int countedFirst = -1;
    for (ResultsPage* page : {&server, &local}) {
        page->resize(1100, 760);
        page->show();
        settle(*page);
        // Before a filter's own pass takes the bar over.
        if (page == &server)
            countedFirst = control<QProgressBar>(page, "resultsProgress")->maximum();
        // This run's test alone: the server holds the other tests' attempts too.
        auto* tests = control<QComboBox>(page, "testFilter");
        tests->setCurrentIndex(tests->findData(test));
        settle(*page);
    }
    EXPECT_TRUE(textOf(&server, "resultsStatus").startsWith(QStringLiteral("сервер PostgreSQL")))
        << textOf(&server, "resultsStatus").toStdString();
    // Counted first: as many as were then read.
    EXPECT_EQ(countedFirst, static_cast<int>(server.model().rows().size()));

    ASSERT_EQ(server.model().shownCount(), static_cast<int>(attempts.size()));
    for (const int c : {AttemptModel::Started, AttemptModel::Pupil, AttemptModel::Group, AttemptModel::Login,
                        AttemptModel::Asked, AttemptModel::Right, AttemptModel::Mark})
        EXPECT_EQ(column(server, c), column(local, c)) << c;
    ASSERT_EQ(server.summaries().size(), 1u);
    ASSERT_EQ(local.summaries().size(), 1u);
    const results::Summary &s = server.summaries()[0], &l = local.summaries()[0];
    EXPECT_EQ(s.attempts, 7);
    EXPECT_EQ(s.finished, 6);
    EXPECT_EQ(s.marks, l.marks);
    EXPECT_EQ(s.meanMark, l.meanMark);
    EXPECT_EQ(s.kr20, l.kr20);
    EXPECT_EQ(textOf(&server, "summary"), textOf(&local, "summary"));
    EXPECT_EQ(itemCells(server), itemCells(local));
    EXPECT_EQ(itemCells(server).size(), 4 * 14);

    // A narrower filter goes over the server again for its figures.
    auto* group = control<QComboBox>(&server, "classFilter");
    group->setCurrentIndex(group->findText(QStringLiteral("8Б")));
    settle(server);
    ASSERT_EQ(server.summaries().size(), 1u);
    EXPECT_EQ(server.summaries()[0].attempts, 3);

    // An attempt's answers, read from the server by its id.
    const BoxCatcher boxes;
    server.openAttempt(0);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (dialog = server.findChild<QDialog*>(QStringLiteral("attemptDialog"))) || boxes.count();
        },
        30000));
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    auto* table = control<QTableWidget>(dialog, "attemptQuestions");
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("2")); // srv4: 2, 1, 2, 1
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("1"));
    dialog->close();
}

// A teacher's own service "quiz" (~/.pg_service.conf) is read rather than the room's role the
// settings name, which may send but not read: as quiz-results reads.
TEST(ResultsPageServer, ReadsThroughTheTeachersOwnServiceNotTheRoomsRole)
{
    const QString pupil = stateValue("pupil"), teacher = stateValue("teacher");
    ASSERT_FALSE(pupil.isEmpty()) << "no test server: " << QUIZ_PG_STATE;
    const QString test = QString::fromLatin1(
        QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex());
    for (const Attempt& a : fixture(test))
        sendToServer(pupil, a);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quiz.ini")),
                  services = dir.filePath(QStringLiteral("pg_service.conf"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[results]\nstore=postgresql\nconnection=\"%1\"\n").arg(pupil).toUtf8());
    f.close();
    QFile g(services);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(
        (QStringLiteral("[quiz]\n") + teacher.split(u' ', Qt::SkipEmptyParts).join(u'\n') + u'\n').toUtf8());
    g.close();

    const QByteArray oldServices = qgetenv("PGSERVICEFILE");
    qputenv("PGSERVICEFILE", QFile::encodeName(services));
    {
        ResultsPage page(ini);
        page.show();
        settle(page);
        EXPECT_TRUE(
            textOf(&page, "resultsStatus").startsWith(QStringLiteral("сервер PostgreSQL (service=quiz)")))
            << textOf(&page, "resultsStatus").toStdString();
        auto* tests = control<QComboBox>(&page, "testFilter");
        tests->setCurrentIndex(tests->findData(test));
        settle(page);
        EXPECT_EQ(page.model().shownCount(), 7);
    }
    if (oldServices.isNull())
        qunsetenv("PGSERVICEFILE");
    else
        qputenv("PGSERVICEFILE", oldServices);
}

} // namespace
