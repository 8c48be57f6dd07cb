// SPDX-License-Identifier: GPL-3.0-or-later
// The Results page over many attempts (bench/results-page.sh): a store of N attempts of 20
// questions made once, then the times from asking to read it until the rows are shown and
// until the summary is in, of a filter typed, of a sort by name, and of scrolling to the end.

#include "core/results/LocalStore.h"
#include "windows/teacher/ResultsPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

// Fills the store from the loop index alone, apart from the random ids, so two stores of the same
// count hold the same names, answers and marks. Logins and names repeat after 3000 attempts.
void makeStore(const QString& file, int count)
{
    results::LocalStore store(file);
    for (int i = 0; i < count; ++i) {
        results::Attempt a;
        a.id = QUuid::createUuid();
        a.login = QStringLiteral("pupil%1").arg(i % 3000);
        a.fullName = QStringLiteral("Фамилия%1 Имя").arg(i % 3000);
        a.pupilClass = QStringLiteral("%1%2").arg(5 + i % 7).arg(QChar(u'А' + i % 3));
        a.host = QStringLiteral("room%1-pc%2").arg(i % 9).arg(i % 15);
        // Starts are 600 s apart and each attempt lasts 400 s, so no two overlap; the long long
        // factor keeps the product from overflowing int at large counts.
        a.started = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC).addSecs(600LL * i);
        a.ended = a.started.addSecs(400);
        a.questionsFolder = QStringLiteral("/srv/tests/subject%1").arg(i % 10);
        a.testSha256 = QString(64, QChar(u'a' + i % 10));
        a.finished = true;
        for (int q = 0; q < 20; ++q) {
            results::AskedQuestion x;
            x.seq = x.recordNo = q + 1;
            x.recordHash = QStringLiteral("%1-%2").arg(i % 10).arg(q);
            x.firstLine = QStringLiteral("Вопрос %1 теста %2").arg(q + 1).arg(i % 10);
            x.rightAnswer = 1 + q % 5;
            // Gives 0 to 5 while the right answer is 1 to 5, so a 0 is never right. For i = 1, q =
            // 0: 7 % 6 = 1, which matches the right answer 1.
            x.answer = (i * 7 + q * 3) % 6;
            x.right = x.answer == x.rightAnswer;
            a.right += x.right;
            a.questions.push_back(x);
        }
        a.asked = 20;
        // Integer division gives marks 2 to 5: 6 right give 18 / 20 = 0 and mark 2, 7 give mark 3,
        // 14 give mark 4, and only all 20 give mark 5.
        a.mark = 2 + a.right * 3 / 20;
        store.keep(a);
    }
}

// Qt's events are processed between checks of the condition, so the page can go on working while
// this waits.
template <typename Done> void waitFor(Done done)
{
    if (!QTest::qWaitFor(done, 600000)) {
        std::fputs("results_page_bench: the page did not finish in ten minutes\n", stderr);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: results_page_bench STORE COUNT\n", stderr);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    // An existing store is used as it is and COUNT is then ignored; delete the file to measure
    // another size.
    if (!QFile::exists(file))
        makeStore(file, QString::fromLatin1(argv[2]).toInt());
    teacher::ResultsPage page(file + QStringLiteral(".none.ini"), file);
    page.resize(1200, 800);
    QElapsedTimer t;
    t.start();
    page.show();
    waitFor([&] { return !page.isLoading(); });
    const qint64 shown = t.elapsed();
    waitFor([&] { return !page.summaryPending(); });
    // Counted from the same start as the rows' time, so it includes it.
    const qint64 summed = t.elapsed();
    auto* pupil = page.findChild<QLineEdit*>(QStringLiteral("pupilFilter"));
    t.restart();
    // The trailing space ends the number: the text occurs in "Фамилия12 Имя" but not in
    // "Фамилия120 Имя".
    pupil->setText(QStringLiteral("Фамилия12 "));
    const qint64 filtered = t.elapsed();
    waitFor([&] { return !page.summaryPending(); });
    const qint64 filteredSummed = t.elapsed();
    pupil->clear();
    // The sort is timed only once the unfiltered rows are back, so the refill is not counted in
    // it.
    waitFor([&] { return !page.summaryPending() && page.model().rowCount() > 0; });
    auto* view = page.findChild<QTableView*>(QStringLiteral("attempts"));
    t.restart();
    view->horizontalHeader()->setSortIndicator(teacher::AttemptModel::Pupil, Qt::AscendingOrder);
    const qint64 sorted = t.elapsed();
    t.restart();
    view->scrollToBottom();
    // Events already queued by the scroll are handled before the clock is read.
    QCoreApplication::processEvents();
    const qint64 scrolled = t.elapsed();
    std::printf("attempts %d; rows shown %lld ms, summary %lld ms; filter typed %lld ms (summary %lld ms); "
                "sort by name %lld ms; a scroll to the end %lld ms (%d rows fetched)\n",
                page.model().shownCount(), shown, summed, filtered, filteredSummed, sorted, scrolled,
                page.model().rowCount());
    return 0;
}
