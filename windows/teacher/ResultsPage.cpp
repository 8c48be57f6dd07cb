// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsPage.h"

#include "core/results/Report.h"
#include "core/runtime/Failures.h"
#include "windows/teacher/ResultsExport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>

namespace teacher {
namespace {

// Stands for "no bound" in both date boxes. It is their minimum date, and a QDateEdit shows its
// special text, here a dash, at the minimum. applyFilter and selectionInWords compare with it
// before using a date, so 1 January 2000 itself cannot be picked as a bound.
const QDate kNoDate(2000, 1, 1);
const QChar kNbsp(0x00A0);

// Takes a share from 0 to 1, so 0.5 is written as 50 and the sign. The no-break space keeps the
// number and its sign on one line.
QString percent(double share)
{
    return results::russianNumber(share * 100, 0) + kNbsp + u'%';
}

// A figure that could not be worked out is a dash, so it is not read as a zero.
QString maybe(const std::optional<double>& v, int decimals = 2)
{
    return v ? results::russianNumber(*v, decimals) : QStringLiteral("—");
}

// The report's words for the bands, so the page and the page in the browser agree.
QString verdictWord(results::Verdict v)
{
    // No default branch, so a compiler that checks switches can point out a verdict added later.
    // None leaves the switch and gets the dash below.
    switch (v) {
    case results::Verdict::Good:
        return ResultsPage::tr("хорошо");
    case results::Verdict::Acceptable:
        return ResultsPage::tr("приемлемо");
    case results::Verdict::Weak:
        return ResultsPage::tr("слабо");
    case results::Verdict::CheckKey:
        return ResultsPage::tr("проверьте ответ");
    case results::Verdict::None:
        break;
    }
    return QStringLiteral("—");
}

// Puts an answer number into words for the attempt window and for the tooltips of the question
// table. The texts are looked up by the record's hash.
QString answerText(int answer, const QString& recordHash, const results::SummaryOptions& texts)
{
    // The options are numbered from 1 to 5; any other number, 0 among them, means the pupil gave
    // no answer. The check also keeps the index answer - 1 below within 0 to 4.
    if (answer < 1 || answer > 5)
        return ResultsPage::tr("нет ответа");
    // Option 3 is the text at index 2: with "12" there, the result is "3 — 12". When the record is
    // not known or its text is blank, the bare number is shown.
    const auto it = texts.answerTexts.constFind(recordHash);
    if (it == texts.answerTexts.constEnd() || (*it)[static_cast<size_t>(answer - 1)].trimmed().isEmpty())
        return QString::number(answer);
    return QStringLiteral("%1 — %2").arg(answer).arg(safeText((*it)[static_cast<size_t>(answer - 1)]));
}

// Names a test in the summary's list by its first question, cut to 50 characters, or by its folder
// when there is no question text. The first 12 characters of the fingerprint tell apart tests that
// begin with the same question.
QString testLabel(const results::Summary& s)
{
    if (s.testSha256.isEmpty())
        return ResultsPage::tr("тест не опознан");
    const QString first = s.firstQuestion.simplified();
    return QStringLiteral("%1 (%2)").arg(
        first.isEmpty() ? s.folder : QStringLiteral("«%1»").arg(first.left(50)), s.testSha256.left(12));
}

// The caller must hand the result to a table's setItem, which takes ownership of it. Figures are
// set to the right so their digits line up.
QTableWidgetItem* item(const QString& text, bool number = false)
{
    auto* i = new QTableWidgetItem(text);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

// Shows one attempt: a header line and a table of its questions, the wrong ones tinted. The
// constructor turns the attempt and the answer texts into widget text, so the caller's objects
// need not outlive the call; openAttempt relies on this, as its result goes away with its
// callback.
AttemptDialog::AttemptDialog(const results::Attempt& a, const results::SummaryOptions& texts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("attemptDialog"));
    setWindowTitle(tr("Попытка: %1").arg(safeText(a.pupil())));
    resize(820, 480);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(this);
    head->setObjectName(QStringLiteral("attemptHeader"));
    // Names come from stored data. As plain text, any markup in them is shown as typed and not
    // rendered.
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    // Being unfinished comes before the mark, so a mark is shown for finished attempts alone. A
    // finished attempt without a mark gets the dash.
    QString mark = !a.finished ? tr("не закончена") : a.mark ? QString::number(*a.mark) : QStringLiteral("—");
    head->setText(
        tr("%1%2, %3, %4 на %5. Верно %6 из %7, оценка: %8")
            .arg(safeText(a.pupil()),
                 a.pupilClass.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(safeText(a.pupilClass)),
                 a.login, a.started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                 safeText(a.host))
            .arg(a.right)
            .arg(a.asked)
            .arg(mark));
    layout->addWidget(head);
    auto* table = new QTableWidget(static_cast<int>(a.questions.size()), 5, this);
    table->setObjectName(QStringLiteral("attemptQuestions"));
    table->setAccessibleName(tr("Вопросы попытки"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("№"), tr("Вопрос"), tr("Ответ ученика"), tr("Правильный ответ"), tr("Верно")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (size_t i = 0; i < a.questions.size(); ++i) {
        const results::AskedQuestion& q = a.questions[i];
        const int r = static_cast<int>(i);
        table->setItem(r, 0, item(QString::number(q.seq), true));
        table->setItem(r, 1, item(safeText(q.firstLine)));
        table->setItem(r, 2, item(answerText(q.answer, q.recordHash, texts)));
        table->setItem(r, 3, item(answerText(q.rightAnswer, q.recordHash, texts)));
        table->setItem(r, 4, item(q.right ? tr("да") : tr("нет")));
        // Done after the five cells are set: item() gives null for a cell with no item yet.
        if (!q.right)
            for (int c = 0; c < 5; ++c)
                table->item(r, c)->setBackground(QColor(0xfd, 0xe2, 0xe2));
    }
    // The widths are fitted to the contents first; then the question column alone takes up the
    // room that is left.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("attemptButtons"));
    // Close has the reject role in a button box, so a click on it arrives as rejected and not as
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Builds the page without reading any results: the first showEvent does that. The rows and
// summaries start as empty objects and not as null, so fillTests, applyFilter and showSection can
// use them before the first read. Opening a link goes through m_openUrl, which can hold another
// function in place of the desktop's.
ResultsPage::ResultsPage(QString settingsFile, QString database, QWidget* parent)
    : QWidget(parent), m_settingsFile(std::move(settingsFile)), m_database(std::move(database)),
      m_rows(std::make_shared<AttemptRows>()), m_all(std::make_shared<std::vector<results::Summary>>()),
      m_summaries(m_all), m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("resultsPage"));
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    // Both date boxes are made alike, starting at kNoDate. Their date is set here, before
    // dateChanged is connected, so building them runs no filter.
    auto dateEdit = [this](const char* name, const QString& accessible) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1StringView(name));
        d->setAccessibleName(accessible);
        d->setCalendarPopup(true);
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral("—"));
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setDate(kNoDate);
        return d;
    };
    // Adds a label and its box to the filter row, so the order of the calls is the order on
    // screen. The buddy gets the focus when the label's Alt letter is pressed.
    auto label = [this, filters](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        filters->addWidget(l);
        filters->addWidget(buddy);
    };
    m_from = dateEdit("fromDate", tr("Начатые с этого дня"));
    m_to = dateEdit("toDate", tr("Начатые по этот день"));
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("classFilter"));
    m_group->setAccessibleName(tr("Класс"));
    m_pupil = new QLineEdit(this);
    m_pupil->setObjectName(QStringLiteral("pupilFilter"));
    m_pupil->setAccessibleName(tr("Ученик"));
    m_pupil->setPlaceholderText(tr("имя или учётная запись"));
    m_pupil->setClearButtonEnabled(true);
    m_test = new QComboBox(this);
    m_test->setObjectName(QStringLiteral("testFilter"));
    m_test->setAccessibleName(tr("Тест"));
    m_test->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_test->setMinimumContentsLength(24);
    label(tr("&С:"), m_from);
    label(tr("по:"), m_to);
    label(tr("&Класс:"), m_group);
    label(tr("&Ученик:"), m_pupil);
    label(tr("Т&ест:"), m_test);
    filters->addStretch(1);
    m_reload = new QPushButton(tr("Обновить"), this);
    m_reload->setObjectName(QStringLiteral("reloadResults"));
    // Ctrl+R: F5 is the window's "Попробовать".
    m_reload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_reload->setToolTip(tr("Прочитать результаты заново (Ctrl+R)"));
    filters->addWidget(m_reload);
    layout->addLayout(filters);

    auto* state = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("resultsStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("resultsProgress"));
    m_progress->setAccessibleName(tr("Чтение результатов"));
    // A range from 0 to 0 makes the bar a busy sign with no share, used until the total is known.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(240);
    m_progress->hide();
    m_cancel = new QPushButton(tr("Прервать"), this);
    m_cancel->setObjectName(QStringLiteral("cancelResults"));
    m_cancel->setAccessibleName(tr("Прервать чтение результатов"));
    m_cancel->setToolTip(tr("Прервать чтение: останутся прочитанные попытки"));
    m_cancel->hide();
    // Ten times a second showProgress reads the counters the background work keeps. The threads
    // touch no widget themselves; they just fill a shared ReadProgress.
    m_tick = new QTimer(this);
    m_tick->setInterval(100);
    state->addWidget(m_status, 1);
    state->addWidget(m_progress);
    state->addWidget(m_cancel);
    layout->addLayout(state);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("resultsSplitter"));
    m_view = new QTableView(split);
    m_view->setObjectName(QStringLiteral("attempts"));
    m_view->setAccessibleName(tr("Попытки"));
    // The model is a member of the page, and the view does not own it. It has to be set before the
    // sorting below, which the view passes on to its model.
    m_view->setModel(&m_model);
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(AttemptModel::Started, Qt::AscendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    // One height for every row, so 100,000 rows are never measured one by one.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font, with 8 pixels to spare, so a larger system font still fits.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(AttemptModel::Started,
                           m_view->fontMetrics().horizontalAdvance(QStringLiteral("2024-09-02 08:00")) + 24);
    m_view->setColumnWidth(AttemptModel::Pupil, 220);
    // The figures need no more than their headings, which leaves the last column, the exam
    // options when shown, their room.
    for (const int c : {int(AttemptModel::Asked), int(AttemptModel::Right), int(AttemptModel::Mark)})
        m_view->setColumnWidth(
            c,
            m_view->horizontalHeader()->fontMetrics().horizontalAdvance(AttemptModel::columnTitle(c)) + 32);
    split->addWidget(m_view);

    auto* below = new QTabWidget(split);
    below->setObjectName(QStringLiteral("resultsDetails"));
    auto* summaryTab = new QWidget(below);
    summaryTab->setObjectName(QStringLiteral("summaryTab"));
    auto* summaryLayout = new QHBoxLayout(summaryTab);
    auto* summaryLeft = new QVBoxLayout;
    m_section = new QComboBox(summaryTab);
    m_section->setObjectName(QStringLiteral("summaryTest"));
    m_section->setAccessibleName(tr("Тест сводки"));
    summaryLeft->addWidget(m_section);
    m_summary = new QLabel(summaryTab);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    summaryLeft->addWidget(m_summary, 1);
    summaryLayout->addLayout(summaryLeft, 2);
    auto* chart = new QChart;
    chart->setTitle(tr("Оценки"));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    m_marks = new QBarSet(tr("Попыток"));
    m_marks->setColor(QColor(0x3b, 0x6e, 0xa8));
    // The four bars stand for the marks 2 to 5 and must exist from the start: showSection replaces
    // values by index, mark 2 at index 0 and mark 5 at index 3. The axis labels below follow the
    // same order.
    m_marks->append({0, 0, 0, 0});
    auto* series = new QBarSeries;
    series->append(m_marks);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* marksAxis = new QBarCategoryAxis;
    marksAxis->append({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    chart->addAxis(marksAxis, Qt::AlignBottom);
    series->attachAxis(marksAxis);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setRange(0, 1);
    chart->addAxis(m_countAxis, Qt::AlignLeft);
    series->attachAxis(m_countAxis);
    m_chart = new QChartView(chart, summaryTab);
    m_chart->setObjectName(QStringLiteral("marksChart"));
    m_chart->setAccessibleName(tr("Распределение оценок"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumSize(280, 200);
    summaryLayout->addWidget(m_chart, 3);
    below->addTab(summaryTab, tr("Сво&дка"));

    // showSection fills these columns by number: 0 to 6 are the question and its figures, 7 is the
    // share with no answer, 8 to 12 are the options 1 to 5, and 13 holds the warnings. A column
    // added or moved here has to be moved there too.
    m_items = new QTableWidget(0, 14, below);
    m_items->setObjectName(QStringLiteral("itemAnalysis"));
    m_items->setAccessibleName(tr("Анализ вопросов"));
    m_items->setHorizontalHeaderLabels({QStringLiteral("№"), tr("Вопрос"), tr("Задан"), tr("Лёгкость"),
                                        tr("Различение"), tr("Вывод"), tr("Эффективность"), tr("Нет ответа"),
                                        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("4"), QStringLiteral("5"), tr("Отметка")});
    m_items->verticalHeader()->hide();
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->horizontalHeader()->setStretchLastSection(true);
    auto* itemsTab = new QSplitter(Qt::Horizontal, below);
    itemsTab->setObjectName(QStringLiteral("itemsTab"));
    m_items->setParent(itemsTab);
    itemsTab->addWidget(m_items);
    // Each question's facility, the questions marked for the teacher in a colour of their own.
    auto* itemsChart = new QChart;
    itemsChart->setTitle(tr("Лёгкость вопросов, %"));
    itemsChart->setAnimationOptions(QChart::NoAnimation);
    itemsChart->legend()->setAlignment(Qt::AlignBottom);
    // The room for the bars: a test of ten questions keeps every number under its bar.
    itemsChart->setMargins(QMargins(2, 2, 2, 2));
    itemsChart->setBackgroundRoundness(0);
    // Two sets stacked on one another, so that a bar can have its own colour: showItemsChart gives
    // a question its height in one set and 0 in the other, and the stack looks like a single bar.
    m_facility = new QBarSet(tr("вопрос"));
    m_facility->setColor(QColor(0x3b, 0x6e, 0xa8));
    m_flagged = new QBarSet(tr("отмечен ⚠"));
    m_flagged->setColor(QColor(0xd9, 0x8c, 0x1f));
    auto* facilitySeries = new QStackedBarSeries;
    facilitySeries->append(m_facility);
    facilitySeries->append(m_flagged);
    itemsChart->addSeries(facilitySeries);
    m_questionsAxis = new QBarCategoryAxis;
    m_questionsAxis->setTitleText(tr("№ вопроса"));
    QFont small = m_questionsAxis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_questionsAxis->setLabelsFont(small);
    // A shortened number would name the wrong question, so the labels are kept whole and the font
    // is made smaller above.
    m_questionsAxis->setTruncateLabels(false);
    itemsChart->addAxis(m_questionsAxis, Qt::AlignBottom);
    facilitySeries->attachAxis(m_questionsAxis);
    auto* shareAxis = new QValueAxis;
    shareAxis->setRange(0, 100);
    // Six ticks over 0 to 100 fall on 0, 20, 40, 60, 80 and 100.
    shareAxis->setTickCount(6);
    shareAxis->setLabelFormat(QStringLiteral("%d"));
    itemsChart->addAxis(shareAxis, Qt::AlignLeft);
    facilitySeries->attachAxis(shareAxis);
    m_itemsChart = new QChartView(itemsChart, itemsTab);
    m_itemsChart->setObjectName(QStringLiteral("itemsChart"));
    m_itemsChart->setAccessibleName(tr("Лёгкость вопросов"));
    m_itemsChart->setRenderHint(QPainter::Antialiasing);
    m_itemsChart->setMinimumSize(280, 200);
    itemsTab->addWidget(m_itemsChart);
    itemsTab->setStretchFactor(0, 3);
    itemsTab->setStretchFactor(1, 2);
    below->addTab(itemsTab, tr("&Анализ вопросов"));
    split->addWidget(below);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto* actions = new QHBoxLayout;
    // Adds a button to the bottom row at once, so the calls below, with the stretch between them,
    // give the row its order.
    auto button = [this, actions](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1StringView(name));
        actions->addWidget(b);
        return b;
    };
    m_open = button("openAttempt", tr("&Открыть попытку"));
    actions->addStretch(1);
    m_report = button("openReport", tr("Отчёт в &браузере"));
    m_csv = button("exportCsv", tr("В &CSV…"));
    m_xlsx = button("exportXlsx", tr("В &Excel (.xlsx)…"));
    layout->addLayout(actions);

    // Connected once the widgets are built and have their starting values, so the setting up
    // itself neither filters nor reads.
    connect(m_reload, &QPushButton::clicked, this, &ResultsPage::reload);
    connect(m_cancel, &QPushButton::clicked, this, &ResultsPage::cancel);
    connect(m_tick, &QTimer::timeout, this, &ResultsPage::showProgress);
    connect(m_from, &QDateEdit::dateChanged, this, &ResultsPage::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &ResultsPage::applyFilter);
    connect(m_group, &QComboBox::currentIndexChanged, this, &ResultsPage::applyFilter);
    connect(m_test, &QComboBox::currentIndexChanged, this, &ResultsPage::applyFilter);
    connect(m_pupil, &QLineEdit::textChanged, this, &ResultsPage::applyFilter);
    connect(m_section, &QComboBox::currentIndexChanged, this, &ResultsPage::showSection);
    // Enter, or a double click where the style activates on it.
    connect(m_view, &QTableView::activated, this, [this](const QModelIndex& i) { openAttempt(i.row()); });
    // Works on the current row of the view. With no current row, as before anything is picked, the
    // click does nothing.
    connect(m_open, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_view->currentIndex();
        if (i.isValid())
            openAttempt(i.row());
    });
    connect(m_report, &QPushButton::clicked, this, &ResultsPage::openReport);
    // The path is empty when the teacher closes the dialog without choosing a file; then nothing
    // is written.
    connect(m_csv, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Попытки в CSV"), QStringLiteral("results.csv"), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty())
            exportCsv(path);
    });
    connect(m_xlsx, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Попытки в таблицу"), QStringLiteral("results.xlsx"), tr("Книга Excel (*.xlsx)"));
        if (!path.isEmpty())
            exportXlsx(path);
    });
    // Puts the "all" entry into both lists before anything is read, so a filter has a choice to
    // stand on.
    fillTests();
}

// Background work must end before the page goes, so running passes are asked to stop and their
// threads are waited for. Summary passes replaced earlier were already told to stop when they were
// replaced. The reading of a single attempt has no such flag and is waited for to its end. The
// callbacks are tied to the page and do not run after it is gone.
ResultsPage::~ResultsPage()
{
    for (const auto& p : {m_loadProgress, m_summaryProgress})
        if (p)
            p->cancel = true;
    for (QThread* t : m_threads) {
        t->wait();
        delete t;
    }
}

// Runs work on a thread of its own, then done on the page's thread. Results pass between them in a
// shared object that work fills and done reads, so the two do not use it at the same time. Work
// must keep off the page and its widgets and take copies of what it needs. Several threads may run
// at once; m_threads lists those whose end has not been handled.
void ResultsPage::runInBackground(std::function<void()> work, std::function<void()> done)
{
    QThread* t = QThread::create(std::move(work));
    m_threads.push_back(t);
    // With the page as context, the callback is queued to the page's thread and dropped if the
    // page is destroyed. The thread leaves the list before done runs, as done may start another
    // one, and so the destructor cannot delete it a second time.
    connect(t, &QThread::finished, this, [this, t, done = std::move(done)] {
        m_threads.erase(std::find(m_threads.begin(), m_threads.end(), t));
        t->deleteLater();
        done();
    });
    t->start();
}

void ResultsPage::showEvent(QShowEvent* event)
{
    // Read when first looked at: a teacher who only edits the test never waits for a server.
    QWidget::showEvent(event);
    // loadDone sets m_everLoaded even after a failed read, so coming back to the page does not
    // repeat the failure; the reload button tries again.
    if (!m_everLoaded && !m_loading)
        reload();
}

// Called by the timer. The bar is shared by the reading of attempts and the making of a summary,
// and the reading comes first while it runs.
void ResultsPage::showProgress()
{
    const std::shared_ptr<ReadProgress> p = m_loading ? m_loadProgress : m_summaryProgress;
    if (!p)
        return;
    // Each counter is copied once, so the bar and the text below show the same numbers although
    // the thread goes on counting.
    const int total = p->total, read = p->read;
    if (total > 0) {
        // The share of the store gone over so far.
        m_progress->setRange(0, total);
        m_progress->setValue(std::min(read, total));
    }
    // While a summary is made, the line keeps what applyFilter wrote about the rows shown. A
    // negative total means it is not known yet, so no numbers are given.
    if (m_loading)
        m_status->setText(total >= 0 ? tr("Чтение результатов… прочитано %1 из %2").arg(read).arg(total)
                                     : tr("Чтение результатов…"));
}

// Called when either job ends. The bar, the button and the timer stay while the other job still
// needs them, so the caller must clear its own flag first.
void ResultsPage::stopProgress()
{
    if (m_loading || m_summaryPending)
        return;
    m_tick->stop();
    m_progress->hide();
    m_cancel->hide();
}

// Asks the job the bar is showing to stop, and returns at once. The job still ends through its
// usual callback, which tells the teacher it was cut short. A reading that was stopped keeps the
// attempts it had read.
void ResultsPage::cancel()
{
    if (m_loading && m_loadProgress)
        m_loadProgress->cancel = true;
    else if (m_summaryPending && m_summaryProgress)
        m_summaryProgress->cancel = true;
}

// Starts a new reading on a thread and returns; loadDone takes the result. One reading runs at a
// time, and a call during it is ignored. The rows read before stay on screen and can still be
// filtered until the new ones arrive.
void ResultsPage::reload()
{
    if (m_loading)
        return;
    // A filter's figures still being made are of the attempts read before: dropped.
    ++m_summaryGeneration;
    m_summaryPending = false;
    if (m_summaryProgress)
        m_summaryProgress->cancel = true;
    m_loading = true;
    m_reload->setEnabled(false);
    m_progress->setRange(0, 0);
    m_progress->show();
    m_cancel->show();
    m_cancel->setEnabled(true);
    m_status->setText(tr("Чтение результатов…"));
    // A new object for each reading, so neither the stop flag nor the counts of an earlier one
    // carry over.
    m_loadProgress = std::make_shared<ReadProgress>();
    m_tick->start();
    auto loaded = std::make_shared<LoadedAttempts>();
    // The paths and the progress object are captured as copies, so the thread does not reach into
    // the page.
    runInBackground([loaded, progress = m_loadProgress, settings = m_settingsFile,
                     database = m_database] { *loaded = loadAttempts(settings, database, *progress); },
                    [this, loaded] { loadDone(loaded); });
}

// Puts the new data in place of the old and brings the page up to date. The order matters: the
// rows and summaries are set before fillTests reads them, the lists are filled before applyFilter
// reads their choice, and m_loading is cleared first so that applyFilter may write the status line
// and a summary pass may show the bar.
void ResultsPage::loadDone(std::shared_ptr<LoadedAttempts> result)
{
    m_everLoaded = true;
    m_loading = false;
    m_reload->setEnabled(true);
    m_source = result->source;
    m_texts = std::move(result->texts);
    m_judged = result->judged;
    m_rows = result->rows;
    m_all = std::make_shared<const std::vector<results::Summary>>(std::move(result->summaries));
    m_summaries = m_all;
    // What was read of how many, for as long as the bar is looked at.
    m_progress->setRange(0, std::max(1, result->total));
    m_progress->setValue(static_cast<int>(m_rows->size()));
    // Kept in a member because applyFilter adds it to the status line each time: after a cut
    // reading, every later filter still says that attempts are missing.
    m_loadNote = result->cancelled ? tr("; чтение прервано: прочитано %1 из %2, остальные не показаны")
                                         .arg(m_rows->size())
                                         .arg(result->total)
                                   : QString();
    fillTests();
    m_model.setRows(m_rows, m_judged);
    // Two columns may have nothing to show for these attempts. The model decides, and the exports
    // ask it the same question, so the files have the columns seen here.
    for (const int c : {int(AttemptModel::Checked), int(AttemptModel::Conditions)})
        m_view->setColumnHidden(c, !m_model.shows(c));
    applyFilter();
    // Comes after applyFilter: if that started a summary pass, the bar must stay.
    stopProgress();
    // Written last, since applyFilter has just set the same line to its count of rows.
    if (!result->error.isEmpty())
        m_status->setText(result->error);
    emit loaded();
}

// Fills the class and test lists from what was read and keeps the teacher's choice where it still
// exists. The signals are blocked because clearing and filling would otherwise run applyFilter at
// each change; a caller that needs the new filter runs it afterwards.
void ResultsPage::fillTests()
{
    const QSignalBlocker b1(m_group), b2(m_test);
    const QString group = m_group->currentData().toString(), test = m_test->currentData().toString();
    std::set<QString> groups;
    // Rows hold their class as an index into shared texts, so each index is looked up once,
    // however many rows have it. For the indexes 7, 7, 3 the vector grows to 8 at the first, the
    // second is skipped, and 3 is new. The set then sorts the names and drops equal ones.
    std::vector<bool> seen;
    for (size_t i = 0; i < m_rows->size(); ++i) {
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
    // Attempts whose test has no fingerprint get no entry, as there is nothing to filter them by.
    // If a fingerprint comes twice, the later summary gives the name.
    for (const results::Summary& s : *m_all)
        if (!s.testSha256.isEmpty())
            tests[s.testSha256] = s.firstQuestion.isEmpty() ? s.folder : s.firstQuestion;
    m_group->clear();
    m_group->addItem(tr("все"), QString());
    for (const QString& g : groups)
        m_group->addItem(safeText(g), g);
    // findData gives -1 when the class is no longer there; the choice then falls back to index 0,
    // "all". The test list below does the same.
    m_group->setCurrentIndex(std::max(0, m_group->findData(group)));
    m_test->clear();
    m_test->addItem(tr("все"), QString());
    for (const auto& [sha, first] : tests)
        m_test->addItem(QStringLiteral("«%1» (%2)").arg(safeText(first).simplified().left(40), sha.left(12)),
                        sha);
    m_test->setCurrentIndex(std::max(0, m_test->findData(test)));
}

// Runs on any change of a filter and after each reading. It hands the choice to the model, which
// decides the rows shown, then writes the count and has the summary made for those rows.
void ResultsPage::applyFilter()
{
    AttemptFilter f;
    // A bound is left unset when its box shows the dash. Days are the teacher's local days, turned
    // into UTC moments.
    if (m_from->date() != kNoDate)
        f.core.from = m_from->date().startOfDay().toUTC();
    // The last day counts in full: for 5 March the bound is the start of 6 March.
    if (m_to->date() != kNoDate)
        f.core.to = m_to->date().addDays(1).startOfDay().toUTC();
    f.core.pupil = m_pupil->text().trimmed();
    f.core.test = m_test->currentData().toString();
    f.group = m_group->currentData().toString();
    m_model.setFilter(f);
    // During a reading the line belongs to its progress and is not overwritten.
    if (!m_loading)
        m_status->setText(tr("%1: показано %2 из %3%4")
                              .arg(m_source.isEmpty() ? tr("Результаты") : m_source)
                              .arg(m_model.shownCount())
                              .arg(m_rows->size())
                              .arg(m_loadNote));
    const bool any = m_model.shownCount() > 0;
    m_csv->setEnabled(any);
    m_xlsx->setEnabled(any);
    m_open->setEnabled(any);
    summarise();
}

// Gives the lower half of the page the figures of the rows shown: at once when they are at hand,
// otherwise by a background pass. Each call takes a new number, and a pass whose number is no
// longer the latest is ignored when it ends.
void ResultsPage::summarise()
{
    // A newer filter's figures replace an older one's: its pass is stopped, and its figures are
    // dropped should they still come.
    const int generation = ++m_summaryGeneration;
    if (m_summaryProgress)
        m_summaryProgress->cancel = true;
    m_summaryProgress.reset();
    const auto shown = static_cast<size_t>(m_model.shownCount());
    // The one place where new figures go on the page, for both ways of getting them. The pending
    // flag is cleared first, or stopProgress would leave the bar running. The list is filled with
    // its signals blocked, so showSection runs once, on the finished list, and not for each entry.
    auto publish = [this](std::shared_ptr<const std::vector<results::Summary>> summaries) {
        m_summaryPending = false;
        m_summaries = std::move(summaries);
        m_report->setEnabled(m_model.shownCount() > 0);
        stopProgress();
        const QSignalBlocker b(m_section);
        m_section->clear();
        for (const results::Summary& s : *m_summaries)
            m_section->addItem(testLabel(s), s.testSha256);
        m_section->setCurrentIndex(m_summaries->empty() ? -1 : 0);
        showSection(m_section->currentIndex());
        emit summarised();
    };
    // All of them, or none: the figures are at hand.
    if (shown == m_rows->size() || shown == 0) {
        // With all rows shown, the summaries made during the reading are shared and not copied.
        // With none, an empty list clears the page.
        publish(shown == 0 ? std::make_shared<const std::vector<results::Summary>>() : m_all);
        return;
    }
    // Else a pass over the store for the answers of exactly the rows shown (attempts added to
    // the store since it was read are not among them).
    auto ids = std::make_shared<QSet<QUuid>>();
    ids->reserve(static_cast<qsizetype>(shown));
    for (int r = 0; r < m_model.shownCount(); ++r)
        ids->insert(m_model.shown(r).id);
    m_summaryPending = true;
    // The report is made of m_summaries, which still holds the figures of the filter before until
    // publish replaces them.
    m_report->setEnabled(false);
    m_summaryProgress = std::make_shared<ReadProgress>();
    // During a reading the bar already shows that job and is left to it.
    if (!m_loading) {
        m_progress->setRange(0, 0);
        m_progress->show();
        m_cancel->show();
        m_tick->start();
    }
    auto out = std::make_shared<SummarisedAttempts>();
    runInBackground(
        [out, ids, progress = m_summaryProgress, texts = m_texts, settings = m_settingsFile,
         database = m_database] {
            *out = summariseStored(
                settings, database, [&](const results::Attempt& a) { return ids->contains(a.id); }, texts,
                *progress);
        },
        [this, out, generation, publish] {
            // A newer filter or a reload has taken over. Nothing is touched here, since the
            // pending flag and the bar now belong to the newer job.
            if (generation != m_summaryGeneration)
                return;
            // The empty list is published first, because showSection then writes its own text for
            // an empty choice; the reason replaces that text afterwards. In the other order it
            // would be lost.
            if (out->cancelled || !out->error.isEmpty()) {
                publish(std::make_shared<const std::vector<results::Summary>>());
                m_summary->setText(out->cancelled ? tr("Сводка не составлена: прервано.")
                                                  : tr("Сводка не составлена. %1").arg(out->error));
                return;
            }
            publish(std::make_shared<const std::vector<results::Summary>>(std::move(out->summaries)));
        });
}

// Shows the figures of one test from m_summaries: the text, the chart of marks, the question table
// and its chart. Called when the teacher picks a test and by publish for the first one.
void ResultsPage::showSection(int index)
{
    m_items->setRowCount(0);
    // The index is -1 when the list is empty. The charts are then cleared, so no figures of an
    // earlier choice remain, and the text stays blank if there are no attempts at all to choose
    // from.
    if (index < 0 || index >= static_cast<int>(m_summaries->size())) {
        m_summary->setText(m_rows->empty() ? QString() : tr("Попыток не выбрано."));
        for (int i = 0; i < 4; ++i)
            m_marks->replace(i, 0);
        m_countAxis->setRange(0, 1);
        showItemsChart(nullptr);
        return;
    }
    const results::Summary& s = (*m_summaries)[static_cast<size_t>(index)];
    QStringList lines;
    lines << tr("Попыток: %1, закончено: %2").arg(s.attempts).arg(s.finished);
    lines << tr("Средняя оценка: %1; медиана: %2; разброс: %3")
                 .arg(maybe(s.meanMark), maybe(s.medianMark, 1), maybe(s.sdMark));
    // The counts are indexed by the mark itself, so marks[5] is the number of fives.
    lines << tr("Оценки: «5» — %1, «4» — %2, «3» — %3, «2» — %4")
                 .arg(s.marks[5])
                 .arg(s.marks[4])
                 .arg(s.marks[3])
                 .arg(s.marks[2]);
    lines << tr("Надёжность (KR-20): %1").arg(maybe(s.kr20));
    if (!s.groups.isEmpty())
        lines << tr("Классы: %1").arg(s.groups.join(QStringLiteral(", ")));
    if (s.fewAttempts)
        lines << tr("Меньше %1 законченных попыток: все показатели приблизительны.")
                     .arg(results::kEnoughAttempts);
    m_summary->setText(lines.join(u'\n'));
    // Starts at 1, so the axis has a height even when no attempt has a mark.
    int top = 1;
    for (int m = 2; m <= 5; ++m) {
        m_marks->replace(m - 2, s.marks[static_cast<size_t>(m)]);
        top = std::max(top, s.marks[static_cast<size_t>(m)]);
    }
    // Whole numbers of attempts on the axis: ticks a step of 1, 2, 5, 10... apart.
    int step = 1;
    // The step grows until the largest count holds it at most five whole times. For 37: step 1
    // gives 37, 2 gives 18, 5 gives 7, and 10 gives 3, which ends the loop. After each third step
    // the scale is ten times larger, so 20, 50 and 100 come next.
    for (int scale = 1, k = 0; top / step > 5; k = (k + 1) % 3) {
        step = scale * (k == 0 ? 2 : k == 1 ? 5 : 10);
        if (k == 2)
            scale *= 10;
    }
    // Rounded up to a whole step, so the tallest bar fits and the ticks fall on whole numbers: 37
    // with a step of 10 ends at 40, with five ticks from 0 to 40.
    const int end = (top + step - 1) / step * step;
    m_countAxis->setRange(0, end);
    m_countAxis->setTickCount(end / step + 1);

    m_items->setRowCount(static_cast<int>(s.questions.size()));
    for (size_t i = 0; i < s.questions.size(); ++i) {
        const results::QuestionStats& q = s.questions[i];
        const int r = static_cast<int>(i);
        // A question can have both warnings; they share the last column, parted by a semicolon.
        QStringList flags;
        if (q.mostlyWrong)
            flags << tr("⚠ большинство ошиблось");
        if (q.reversed)
            flags << tr("⚠ сильные ошибаются чаще слабых");
        m_items->setItem(r, 0, item(QString::number(q.recordNo), true));
        m_items->setItem(r, 1, item(safeText(q.firstLine)));
        m_items->setItem(r, 2, item(QString::number(q.asked), true));
        m_items->setItem(r, 3, item(percent(q.facility), true));
        m_items->setItem(r, 4, item(maybe(q.discrimination), true));
        m_items->setItem(r, 5, item(verdictWord(q.verdict)));
        m_items->setItem(r, 6, item(maybe(q.efficiency), true));
        // The count at 0 is of pupils who gave no answer and goes to column 7; options 1 to 5 go
        // to columns 8 to 12.
        for (int c = 0; c <= 5; ++c) {
            auto* cell = item(percent(results::facility(q.choices[static_cast<size_t>(c)], q.asked)), true);
            // The right option is tinted green. Column 7 is left out, as it is not an option,
            // whatever the number of the right answer.
            if (c > 0 && c == q.rightAnswer)
                cell->setBackground(QColor(0xdc, 0xf0, 0xdc));
            if (c > 0) {
                const QString text = answerText(c, q.recordHash, m_texts);
                cell->setToolTip(text);
            }
            m_items->setItem(r, 7 + c, cell);
        }
        m_items->setItem(r, 13, item(flags.join(QStringLiteral("; "))));
        // Done after the cells of the row are set, for the tint needs the items to exist. It marks
        // the number, the question and the warning, and leaves the green of the right option
        // alone.
        if (q.flagged())
            for (int c : {0, 1, 13})
                m_items->item(r, c)->setBackground(QColor(0xff, 0xf3, 0xc4));
    }
    m_items->resizeColumnsToContents();
    // Fitting to the contents would let one long question push the figures out of view, so its
    // column stops at 320 pixels.
    m_items->setColumnWidth(1, std::min(m_items->columnWidth(1), 320));
    showItemsChart(&s);
}

// Draws the facility of each question of a test. The old bars and labels are removed first, so
// with null the chart is left empty.
void ResultsPage::showItemsChart(const results::Summary* s)
{
    m_facility->remove(0, m_facility->count());
    m_flagged->remove(0, m_flagged->count());
    m_questionsAxis->clear();
    if (!s)
        return;
    QList<qreal> plain, flagged;
    QStringList numbers;
    for (const results::QuestionStats& q : s->questions) {
        const qreal share = q.facility * 100;
        // The three lists grow together, so a position means the same question in each. A flagged
        // question with a facility of 0.4 gives 0 to the plain set and 40 to the flagged one.
        plain << (q.flagged() ? 0 : share);
        flagged << (q.flagged() ? share : 0);
        // The question's number in its file, as the table's first column gives it.
        numbers << QString::number(q.recordNo);
    }
    m_facility->append(plain);
    m_flagged->append(flagged);
    m_questionsAxis->append(numbers);
}

// Describes the filter in the heading of the report, so a reader knows which attempts it covers.
// Filters that are not set are left out, and with none set the result is empty.
QString ResultsPage::selectionInWords() const
{
    // Named as the report names the rest, in its Russian: not translated.
    QStringList words;
    if (m_from->date() != kNoDate)
        words << QStringLiteral("с %1").arg(m_from->date().toString(Qt::ISODate));
    if (m_to->date() != kNoDate)
        words << QStringLiteral("по %1").arg(m_to->date().toString(Qt::ISODate));
    if (!m_model.filter().group.isEmpty())
        words << QStringLiteral("класс «%1»").arg(m_model.filter().group);
    if (!m_model.filter().core.pupil.isEmpty())
        words << QStringLiteral("ученик «%1»").arg(m_model.filter().core.pupil);
    if (!m_model.filter().core.test.isEmpty())
        words << QStringLiteral("тест %1").arg(m_model.filter().core.test.left(12));
    return words.join(QStringLiteral(", "));
}

// Shows a warning and returns when it is closed. Its own event loop runs meanwhile, so timers and
// the ends of background work are still handled while it is open.
void ResultsPage::fail(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Результаты"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("resultsFailure"));
    box.exec();
}

// Writes the rows the table shows and returns whether that worked. The status line names the file
// after success alone; a failure is shown in a box with its reason, and the status line stays as
// it was.
bool ResultsPage::exportCsv(const QString& path)
{
    try {
        writeCsv(m_model, path);
        m_status->setText(tr("Записано попыток: %1 в %2").arg(m_model.shownCount()).arg(path));
        return true;
    } catch (const Exception& e) {
        fail(tr("CSV не записан: %1").arg(e.message()));
        return false;
    }
}

// The same as exportCsv, with a workbook in place of the text file.
bool ResultsPage::exportXlsx(const QString& path)
{
    try {
        writeXlsx(m_model, path);
        m_status->setText(tr("Записано попыток: %1 в %2").arg(m_model.shownCount()).arg(path));
        return true;
    } catch (const Exception& e) {
        fail(tr("Таблица не записана: %1").arg(e.message()));
        return false;
    }
}

// Writes the figures on the page as an HTML file and opens it in the browser. Returns true once
// the browser has been asked to open it, and false if there is nothing to report or a step failed.
bool ResultsPage::openReport()
{
    // The report is of the figures the page shows: while they are being made, there is none.
    if (m_summaryPending || m_model.shownCount() == 0)
        return false;
    // The folder is made at the first report and kept for the later ones. It is a member because
    // QTemporaryDir removes its folder when destroyed, and the browser reads the file after this
    // method has returned.
    if (!m_reports || !m_reports->isValid())
        m_reports = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quiz-report-XXXXXX"));
    // The time to the millisecond gives each report its own name, so a report still open in the
    // browser is not written over.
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
                                     // The report comes in parts. A part that is not written in
                                     // full makes the flag false, and the parts after it are then
                                     // not written at all.
                                     written = written && out.write(part.data(), part.size()) == part.size();
                                 });
    // QFile buffers what it is given, so an error such as a full disk may not appear until the
    // flush.
    if (!written || !out.flush()) {
        fail(tr("Отчёт не записан в %1: %2").arg(file, out.errorString()));
        return false;
    }
    // Closed before its address is handed over, so the browser finds a complete file that is not
    // held open here.
    out.close();
    // The file is kept if the browser does not open, and the message gives its path so that the
    // teacher can open it by hand.
    if (!m_openUrl(QUrl::fromLocalFile(file))) {
        fail(tr("Браузер не открылся. Отчёт записан в %1").arg(file));
        return false;
    }
    m_status->setText(tr("Отчёт открыт в браузере: %1").arg(file));
    return true;
}

// Reads one attempt with its answers in the background and opens it in a window of its own. The
// row is a row of the table as now filtered and sorted; one out of range is ignored.
void ResultsPage::openAttempt(int row)
{
    if (row < 0 || row >= m_model.shownCount())
        return;
    // Its answers are in the store alone: read on a thread, so a slow server holds nothing.
    const QUuid id = m_model.shown(row).id;
    m_status->setText(tr("Попытка открывается…"));
    auto found = std::make_shared<std::optional<results::Attempt>>();
    auto error = std::make_shared<QString>();
    runInBackground(
        [found, error, id, settings = m_settingsFile, database = m_database] {
            // An exception that left the thread's function would end the program, so it is turned
            // into text here and shown later on the page's thread.
            try {
                *found = readAttempt(settings, database, id);
            } catch (const Exception& e) {
                *error = e.message();
            } catch (const std::exception& e) {
                *error = QString::fromLocal8Bit(e.what());
            }
        },
        [this, found, error] {
            m_status->clear();
            // No error and no attempt means the reading went well but found nothing under this id,
            // which gets a message of its own.
            if (!error->isEmpty() || !*found) {
                fail(error->isEmpty() ? tr("Этой попытки больше нет в базе результатов.")
                                      : tr("Попытка не прочитана: %1").arg(*error));
                return;
            }
            // Shown with open, which returns at once and blocks just the window it belongs to.
            // Nothing here keeps the pointer, so the window deletes itself when closed.
            auto* d = new AttemptDialog(**found, m_texts, this);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->open();
        });
}

} // namespace teacher
