// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsPage.h"

#include "core/results/Report.h"
#include "core/runtime/Failures.h"
#include "windows/teacher/ResultsExport.h"
#include "windows/teacher/ResultsFigures.h"

#include "ui_ResultsPage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <algorithm>
#include <map>
#include <set>

namespace teacher {
namespace {

// Lets the teacher read the stored attempts, filter them, look at the figures of each test, open
// one attempt, export the rows and make a report. Data runs one way: reload fetches everything,
// loadDone stores it and refills the filters, applyFilter narrows the model, summarise gets
// figures for the rows left, and publish shows them. A change of filter enters at applyFilter, a
// change of test at showSection. Callbacks of the loader arrive later through the event loop, so
// the widgets must make sense in between.
QString testLabel(const results::Summary& s)
{
    if (s.testSha256.isEmpty())
        return ResultsPage::tr("тест не опознан");
    // The question's first 50 characters, or the folder when there is no question, with 12
    // characters of the fingerprint to tell apart tests that begin alike. Both are filled in by
    // one call, so a "%2" inside the question is not replaced.
    const QString first = s.firstQuestion.simplified();
    return QStringLiteral("%1 (%2)").arg(
        first.isEmpty() ? s.folder : QStringLiteral("«%1»").arg(first.left(50)), s.testSha256.left(12));
}

// The date a filter is off at: the least its field takes, shown as "—".
bool dateSet(const QDateEdit* edit)
{
    return edit->date() != edit->minimumDate();
}

} // namespace

// m_all and m_summaries start as the same empty list and never hold null, so fillTests and
// showSection can use them before anything is read.
ResultsPage::ResultsPage(QString settingsFile, QString database, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ResultsPage>()),
      m_loader(std::move(settingsFile), std::move(database)), m_rows(std::make_shared<AttemptRows>()),
      m_all(std::make_shared<std::vector<results::Summary>>()), m_summaries(m_all),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    m_ui->setupUi(this);
    // Ctrl+R: F5 is the window's "Попробовать".
    m_ui->reloadResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    setUpAttemptsView();
    m_ui->resultsSplitter->setStretchFactor(0, 3);
    m_ui->resultsSplitter->setStretchFactor(1, 2);
    m_ui->itemsTab->setStretchFactor(0, 3);
    m_ui->itemsTab->setStretchFactor(1, 2);
    m_figures =
        new ResultsFigures(m_ui->summary, m_ui->marksChart, m_ui->itemAnalysis, m_ui->itemsChart, this);
    // Progress is polled ten times a second from the counters the worker shares, so the worker
    // sends no signals. The timer runs only while something is under way.
    m_tick = new QTimer(this);
    m_tick->setInterval(100);

    connect(m_ui->reloadResults, &QPushButton::clicked, this, &ResultsPage::reload);
    connect(m_ui->cancelResults, &QPushButton::clicked, this, &ResultsPage::cancel);
    connect(m_tick, &QTimer::timeout, this, &ResultsPage::showProgress);
    // Every filter field leads to the same slot, which reads all of them afresh; no field has a
    // state of its own to keep in step.
    connect(m_ui->fromDate, &QDateEdit::dateChanged, this, &ResultsPage::applyFilter);
    connect(m_ui->toDate, &QDateEdit::dateChanged, this, &ResultsPage::applyFilter);
    connect(m_ui->classFilter, &QComboBox::currentIndexChanged, this, &ResultsPage::applyFilter);
    connect(m_ui->testFilter, &QComboBox::currentIndexChanged, this, &ResultsPage::applyFilter);
    connect(m_ui->pupilFilter, &QLineEdit::textChanged, this, &ResultsPage::applyFilter);
    connect(m_ui->summaryTest, &QComboBox::currentIndexChanged, this, &ResultsPage::showSection);
    // Enter, or a double click where the style activates on it.
    connect(m_ui->attempts, &QTableView::activated, this,
            [this](const QModelIndex& i) { openAttempt(i.row()); });
    connect(m_ui->openAttempt, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_ui->attempts->currentIndex();
        if (i.isValid())
            openAttempt(i.row());
    });
    connect(m_ui->openReport, &QPushButton::clicked, this, &ResultsPage::openReport);
    connect(m_ui->exportCsv, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Попытки в CSV"), QStringLiteral("results.csv"), QStringLiteral("CSV (*.csv)"));
        // An empty path means that the dialog was cancelled.
        if (!path.isEmpty())
            exportCsv(path);
    });
    connect(m_ui->exportXlsx, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Попытки в таблицу"), QStringLiteral("results.xlsx"), tr("Книга Excel (*.xlsx)"));
        if (!path.isEmpty())
            exportXlsx(path);
    });
    // Nothing has been read yet: this gives both lists their "все" entry, whose empty data means
    // no filter.
    fillTests();
}

// Defined here because the unique_ptr needs the complete type of the form, which only the included
// ui header gives.
ResultsPage::~ResultsPage() = default;

void ResultsPage::setUpAttemptsView()
{
    QTableView* view = m_ui->attempts;
    view->setModel(&m_model);
    // Turning sorting on sorts at once by whatever the header indicates, so the wanted order is
    // set right after it.
    view->setSortingEnabled(true);
    view->sortByColumn(AttemptModel::Started, Qt::AscendingOrder);
    // One height for every row, so 100,000 rows are never measured one by one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setColumnWidth(AttemptModel::Started,
                         view->fontMetrics().horizontalAdvance(QStringLiteral("2024-09-02 08:00")) + 24);
    view->setColumnWidth(AttemptModel::Pupil, 220);
    view->setColumnWidth(AttemptModel::Typed, 180);
    // The figures need no more than their headings, which leaves the last column, the exam
    // options when shown, their room.
    for (const int c : {int(AttemptModel::Asked), int(AttemptModel::Right), int(AttemptModel::Mark)})
        view->setColumnWidth(
            c, view->horizontalHeader()->fontMetrics().horizontalAdvance(AttemptModel::columnTitle(c)) + 32);
}

void ResultsPage::showEvent(QShowEvent* event)
{
    // Read when first looked at: a teacher who only edits the test never waits for a server.
    QWidget::showEvent(event);
    // loadDone sets the flag after a failed reading too, so coming back to the page does not try
    // again; the reload button does.
    if (!m_everLoaded && !m_loader.isLoading())
        reload();
}

void ResultsPage::showProgress()
{
    const std::shared_ptr<const ReadProgress> p = m_loader.progress();
    if (!p)
        return;
    // Each counter is read once, so the bar and the text agree although the worker goes on
    // counting. A negative total means that the number is not known yet.
    const int total = p->total, read = p->read;
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 leaves it alone.
    if (total > 0) {
        // The share of the store gone over so far.
        m_ui->resultsProgress->setRange(0, total);
        m_ui->resultsProgress->setValue(std::min(read, total));
    }
    if (m_loader.isLoading())
        m_ui->resultsStatus->setText(total >= 0
                                         ? tr("Чтение результатов… прочитано %1 из %2").arg(read).arg(total)
                                         : tr("Чтение результатов…"));
}

void ResultsPage::stopProgress()
{
    // The reading and the summary share one bar, timer and cancel button; they go away only when
    // neither is running.
    if (m_loader.isLoading() || m_loader.summaryPending())
        return;
    m_tick->stop();
    m_ui->resultsProgress->hide();
    m_ui->cancelResults->hide();
}

void ResultsPage::cancel()
{
    m_loader.cancel();
}

void ResultsPage::reload()
{
    if (m_loader.isLoading())
        return;
    // The callback cannot run before this method returns, so the widgets set below are not
    // switched back too early.
    m_loader.load([this](std::shared_ptr<LoadedAttempts> result) { loadDone(std::move(result)); });
    m_ui->reloadResults->setEnabled(false);
    // An empty range shows a bar without a measure until showProgress learns the total.
    m_ui->resultsProgress->setRange(0, 0);
    m_ui->resultsProgress->show();
    m_ui->cancelResults->show();
    m_ui->cancelResults->setEnabled(true);
    m_ui->resultsStatus->setText(tr("Чтение результатов…"));
    m_tick->start();
}

// The new rows and summaries are stored first, since the calls below work from them. The filter
// lists are refilled before the filter is applied, so a class or test chosen earlier holds for the
// new rows when it still exists.
void ResultsPage::loadDone(std::shared_ptr<LoadedAttempts> result)
{
    m_everLoaded = true;
    m_ui->reloadResults->setEnabled(true);
    m_source = result->source;
    m_texts = std::move(result->texts);
    m_judged = result->judged;
    m_rows = result->rows;
    m_all = std::make_shared<const std::vector<results::Summary>>(std::move(result->summaries));
    m_summaries = m_all;
    // What was read of how many, for as long as the bar is looked at.
    m_ui->resultsProgress->setRange(0, std::max(1, result->total));
    m_ui->resultsProgress->setValue(static_cast<int>(m_rows->size()));
    // Kept as a member because applyFilter writes the status line anew on each change and must
    // repeat that rows are missing.
    m_loadNote = result->cancelled ? tr("; чтение прервано: прочитано %1 из %2, остальные не показаны")
                                         .arg(m_rows->size())
                                         .arg(result->total)
                                   : QString();
    // The judge's attempts not yet on the school's server are not in the server's rows.
    m_pendingNote =
        result->judgePending >= 0
            ? tr("; ждут отправки в очереди службы проверки этого компьютера: %1").arg(result->judgePending)
            : QString();
    fillTests();
    m_model.setRows(m_rows, m_judged);
    for (const int c : {int(AttemptModel::Typed), int(AttemptModel::Checked), int(AttemptModel::Conditions)})
        m_ui->attempts->setColumnHidden(c, !m_model.shows(c));
    applyFilter();
    // Does nothing when applyFilter has just started a summary, which then keeps the bar until
    // publish.
    stopProgress();
    // Comes after applyFilter, which writes the same line and would cover the error.
    if (!result->error.isEmpty())
        m_ui->resultsStatus->setText(result->error);
    emit loaded();
}

void ResultsPage::fillTests()
{
    QComboBox *group = m_ui->classFilter, *test = m_ui->testFilter;
    // Clearing and refilling would otherwise fire currentIndexChanged and run the filter on
    // half-filled lists.
    const QSignalBlocker b1(group), b2(test);
    // The choice is remembered by its data, as its position may differ in the new list.
    const QString chosenGroup = group->currentData().toString(), chosenTest = test->currentData().toString();
    std::set<QString> groups;
    std::vector<bool> seen;
    for (size_t i = 0; i < m_rows->size(); ++i) {
        // The group is a number standing for a shared text. Marking the numbers seen means that
        // each text is fetched once: 100,000 rows of five classes touch the set at most five
        // times.
        const quint32 g = m_rows->row(i).group;
        if (g >= seen.size())
            seen.resize(g + 1, false);
        if (!seen[g]) {
            seen[g] = true;
            if (!m_rows->text(g).isEmpty())
                groups.insert(m_rows->text(g));
        }
    }
    std::map<QString, QString> tests; // fingerprint -> its first question
    // One entry per fingerprint, however many summaries carry it. Attempts whose test was not
    // recognised have none and cannot be picked here.
    for (const results::Summary& s : *m_all)
        if (!s.testSha256.isEmpty())
            tests[s.testSha256] = s.firstQuestion.isEmpty() ? s.folder : s.firstQuestion;
    group->clear();
    group->addItem(tr("все"), QString());
    for (const QString& g : groups)
        group->addItem(safeText(g), g);
    // findData gives -1 when the earlier choice is gone, which falls back to "все" at 0.
    group->setCurrentIndex(std::max(0, group->findData(chosenGroup)));
    test->clear();
    test->addItem(tr("все"), QString());
    for (const auto& [sha, first] : tests)
        test->addItem(QStringLiteral("«%1» (%2)").arg(safeText(first).simplified().left(40), sha.left(12)),
                      sha);
    test->setCurrentIndex(std::max(0, test->findData(chosenTest)));
}

void ResultsPage::applyFilter()
{
    AttemptFilter f;
    if (dateSet(m_ui->fromDate))
        f.core.from = m_ui->fromDate->date().startOfDay().toUTC();
    // The bound is the start of the following day in local time, so attempts made late on the
    // chosen day still come before it: "to 2 September" gives midnight at the start of the 3rd,
    // then converted to UTC.
    if (dateSet(m_ui->toDate))
        f.core.to = m_ui->toDate->date().addDays(1).startOfDay().toUTC();
    f.core.pupil = m_ui->pupilFilter->text().trimmed();
    f.core.test = m_ui->testFilter->currentData().toString();
    f.group = m_ui->classFilter->currentData().toString();
    m_model.setFilter(f);
    // While a reading runs, the line belongs to its progress.
    if (!m_loader.isLoading())
        m_ui->resultsStatus->setText(tr("%1: показано %2 из %3%4")
                                         .arg(m_source.isEmpty() ? tr("Результаты") : m_source)
                                         .arg(m_model.shownCount())
                                         .arg(m_rows->size())
                                         .arg(m_pendingNote + m_loadNote));
    const bool any = m_model.shownCount() > 0;
    m_ui->exportCsv->setEnabled(any);
    m_ui->exportXlsx->setEnabled(any);
    m_ui->openAttempt->setEnabled(any);
    summarise();
}

void ResultsPage::summarise()
{
    // A newer filter's figures replace an older one's.
    const auto shown = static_cast<size_t>(m_model.shownCount());
    // All of them, or none: the figures are at hand.
    if (shown == m_rows->size() || shown == 0) {
        // Stops an older pass, whose late result would otherwise replace what is published here.
        m_loader.dropSummary();
        // The full list is shared, not copied, so clearing a filter costs no reading.
        publish(shown == 0 ? std::make_shared<const std::vector<results::Summary>>() : m_all);
        return;
    }
    // Else a pass over the store for the answers of exactly the rows shown (attempts added to
    // the store since it was read are not among them).
    auto ids = std::make_shared<QSet<QUuid>>();
    ids->reserve(static_cast<qsizetype>(shown));
    // The ids are gathered on this thread and handed over as a set, so the worker never looks into
    // the model, which may be sorted or filtered meanwhile.
    for (int r = 0; r < m_model.shownCount(); ++r)
        ids->insert(m_model.shown(r).id);
    m_loader.summarise(ids, m_texts, [this](SummarisedAttempts& out) {
        if (out.cancelled || !out.error.isEmpty()) {
            // Partial figures are not shown. The empty list is published first because that writes
            // a note of its own into the summary, which the reason then replaces.
            publish(std::make_shared<const std::vector<results::Summary>>());
            m_ui->summary->setText(out.cancelled ? tr("Сводка не составлена: прервано.")
                                                 : tr("Сводка не составлена. %1").arg(out.error));
            return;
        }
        publish(std::make_shared<const std::vector<results::Summary>>(std::move(out.summaries)));
    });
    // The old figures no longer match the rows; publish switches the button on again.
    m_ui->openReport->setEnabled(false);
    // During a reading the bar already shows the progress of that reading and must not be reset.
    if (!m_loader.isLoading()) {
        m_ui->resultsProgress->setRange(0, 0);
        m_ui->resultsProgress->show();
        m_ui->cancelResults->show();
        m_tick->start();
    }
}

void ResultsPage::publish(std::shared_ptr<const std::vector<results::Summary>> summaries)
{
    // Every summary ends here, whether at hand, newly made or failed. The list is replaced before
    // the box is refilled, since showSection takes the box's index as an index into it.
    m_summaries = std::move(summaries);
    m_ui->openReport->setEnabled(m_model.shownCount() > 0);
    stopProgress();
    QComboBox* section = m_ui->summaryTest;
    // Filling the box would call showSection for a half-built list; it is called once by hand
    // below.
    const QSignalBlocker b(section);
    section->clear();
    for (const results::Summary& s : *m_summaries)
        section->addItem(testLabel(s), s.testSha256);
    // With no summaries the index is -1, which showSection answers by clearing the figures.
    section->setCurrentIndex(m_summaries->empty() ? -1 : 0);
    showSection(section->currentIndex());
    emit summarised();
}

void ResultsPage::showSection(int index)
{
    // The note about an empty choice appears only when there are rows to choose from; before the
    // first reading the summary stays blank.
    if (index < 0 || index >= static_cast<int>(m_summaries->size()))
        m_figures->clear(m_rows->empty() ? QString() : tr("Попыток не выбрано."));
    else
        m_figures->show((*m_summaries)[static_cast<size_t>(index)], m_texts);
}

QString ResultsPage::selectionInWords() const
{
    // Named as the report names the rest, in its Russian: not translated.
    QStringList words;
    if (dateSet(m_ui->fromDate))
        words << QStringLiteral("с %1").arg(m_ui->fromDate->date().toString(Qt::ISODate));
    // Names the day the teacher picked, not the filter's bound, which lies a day later.
    if (dateSet(m_ui->toDate))
        words << QStringLiteral("по %1").arg(m_ui->toDate->date().toString(Qt::ISODate));
    // Class, pupil and test come from the model's filter, so the report names what was really
    // applied, such as the pupil's name without outer spaces.
    if (!m_model.filter().group.isEmpty())
        words << QStringLiteral("класс «%1»").arg(m_model.filter().group);
    if (!m_model.filter().core.pupil.isEmpty())
        words << QStringLiteral("ученик «%1»").arg(m_model.filter().core.pupil);
    if (!m_model.filter().core.test.isEmpty())
        words << QStringLiteral("тест %1").arg(m_model.filter().core.test.left(12));
    return words.join(QStringLiteral(", "));
}

void ResultsPage::fail(const QString& text)
{
    // exec returns only when the box is closed, so a failed export or report reports false after
    // the teacher has seen why.
    QMessageBox box(QMessageBox::Warning, tr("Результаты"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("resultsFailure"));
    box.exec();
}

bool ResultsPage::exportCsv(const QString& path)
{
    try {
        writeCsv(m_model, path);
        m_ui->resultsStatus->setText(tr("Записано попыток: %1 в %2").arg(m_model.shownCount()).arg(path));
        return true;
    } catch (const Exception& e) {
        fail(tr("CSV не записан: %1").arg(e.message()));
        return false;
    }
}

bool ResultsPage::exportXlsx(const QString& path)
{
    try {
        writeXlsx(m_model, path);
        m_ui->resultsStatus->setText(tr("Записано попыток: %1 в %2").arg(m_model.shownCount()).arg(path));
        return true;
    } catch (const Exception& e) {
        fail(tr("Таблица не записана: %1").arg(e.message()));
        return false;
    }
}

bool ResultsPage::openReport()
{
    // The report is of the figures the page shows: while they are being made, there is none.
    if (m_loader.summaryPending() || m_model.shownCount() == 0)
        return false;
    // One folder serves all reports of this page and is removed with it, so a report open in the
    // browser can be reloaded while the page lives. An unusable folder is tried again at the next
    // report.
    if (!m_reports || !m_reports->isValid())
        m_reports = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quiz-report-XXXXXX"));
    // The time down to milliseconds gives each report its own name, so one still open in the
    // browser is not overwritten.
    const QString file = m_reports->filePath(
        QStringLiteral("report-%1.html")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    QFile out(file);
    bool written = m_reports->isValid() && out.open(QIODevice::WriteOnly);
    if (written)
        results::writeHtmlReport(*m_summaries,
                                 {m_source, selectionInWords(), QDateTime::currentDateTimeUtc(),
                                  results::PupilOrder::Name, m_judged},
                                 [&](QByteArrayView part) {
                                     // One short write turns the flag off for good: the later
                                     // parts are skipped and the report counts as failed.
                                     written = written && out.write(part.data(), part.size()) == part.size();
                                 });
    // The file buffers its output, so a full disk may show only at the flush.
    if (!written || !out.flush()) {
        fail(tr("Отчёт не записан в %1: %2").arg(file, out.errorString()));
        return false;
    }
    out.close();
    // The file is closed before the browser is asked to read it. If none opens, the report stays
    // and the message says where it is.
    if (!m_openUrl(QUrl::fromLocalFile(file))) {
        fail(tr("Браузер не открылся. Отчёт записан в %1").arg(file));
        return false;
    }
    m_ui->resultsStatus->setText(tr("Отчёт открыт в браузере: %1").arg(file));
    return true;
}

void ResultsPage::openAttempt(int row)
{
    if (row < 0 || row >= m_model.shownCount())
        return;
    // Its answers are in the store alone: read on a thread, so a slow server holds nothing.
    m_ui->resultsStatus->setText(tr("Попытка открывается…"));
    // The attempt is asked for by its id, of which the loader keeps a copy, so sorting or
    // filtering before the answer comes cannot open a different one.
    m_loader.readAttempt(m_model.shown(row).id,
                         [this](const std::optional<results::Attempt>& found, const QString& error) {
                             m_ui->resultsStatus->clear();
                             // Two failures are told apart: an error text means that the store
                             // could not be read, none means that the attempt is no longer in it.
                             if (!error.isEmpty() || !found) {
                                 fail(error.isEmpty() ? tr("Этой попытки больше нет в базе результатов.")
                                                      : tr("Попытка не прочитана: %1").arg(error));
                                 return;
                             }
                             // open() returns at once, so the dialog lives on the heap and deletes
                             // itself when closed; as a child of the page it cannot outlive it.
                             auto* d = new AttemptDialog(*found, m_texts, this);
                             d->setAttribute(Qt::WA_DeleteOnClose);
                             d->open();
                         });
}

} // namespace teacher
