// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ImportDialog.h"

#include "core/questions/InputFile.h"
#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/EncodingGuess.h"
#include "core/runtime/Failures.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace teacher {
namespace {

using namespace questions::formats;

// Being an `Exception`, a cancel unwinds through the parser to the catch in `ImportDialog::read`
// and is handled there as a failed reading, with this text as the outcome.
class Cancelled : public Exception
{
public:
    Cancelled() : Exception(ImportDialog::tr("Импорт отменён.")) {}
};

// The text as it is read, counted for the progress bar; a cancel ends the reading at the next block.
class CountingSource final : public questions::ByteSource
{
public:
    CountingSource(questions::ByteSource& inner, std::atomic<qint64>& read, std::atomic<bool>& stop)
        : m_inner(inner), m_read(read), m_stop(stop)
    {
    }
    // The flag is tested before the inner read, so after a cancel at most the block already being
    // read is finished.
    qint64 read(char* into, qint64 max) override
    {
        if (m_stop)
            throw Cancelled();
        const qint64 n = m_inner.read(into, max);
        m_read += n;
        return n;
    }

private:
    questions::ByteSource& m_inner;
    std::atomic<qint64>& m_read;
    std::atomic<bool>& m_stop;
};

// A `Severity` added without a case here would show an empty kind in the preview.
QString kindOf(Severity s)
{
    switch (s) {
    case Severity::Error:
        return ImportDialog::tr("ошибка");
    case Severity::Unsupported:
        return ImportDialog::tr("пропущен");
    case Severity::Warning:
        return ImportDialog::tr("предупреждение");
    case Severity::Note:
        return ImportDialog::tr("заметка");
    }
    return {};
}

} // namespace

// Builds the widgets, then starts the reading thread last, when all that `done()` fills exists.
// The two threads share only the atomics `m_read` and `m_stop` while the reading runs.
ImportDialog::ImportDialog(const QString& textPath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(tr("Импорт: %1").arg(QFileInfo(textPath).fileName()));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(tr("Чтение…"), this);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("importProgress"));
    m_progress->setAccessibleName(tr("Прочитано"));
    layout->addWidget(m_progress);
    m_preview = new QTableWidget(0, 3, this);
    m_preview->setObjectName(QStringLiteral("importPreview"));
    m_preview->setAccessibleName(tr("Вопросы и замечания импорта"));
    m_preview->setHorizontalHeaderLabels({tr("Строка"), tr("Что"), tr("Текст")});
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_preview, 1);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(tr("&Добавить в конец теста"), this);
    m_add->setObjectName(QStringLiteral("importAdd"));
    m_replace = new QPushButton(tr("&Заменить тест"), this);
    m_replace->setObjectName(QStringLiteral("importReplace"));
    m_cancel = new QPushButton(tr("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("importCancel"));
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_replace);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_add->setEnabled(false);
    m_replace->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, [this] { choose(Add); });
    connect(m_replace, &QPushButton::clicked, this, [this] { choose(Replace); });
    // The flag is raised first so that the reader stops soon: the dialog closes at once, but its
    // destructor has to wait for the thread.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_stop = true;
        choose(Cancel);
    });

    m_size = QFileInfo(textPath).size();
    // The bar counts thousandths of the file, so a size beyond the range of int still fits:
    // 3,000,000 bytes of 12,000,000 give 250. The timer polls the counter because the reading
    // thread must not touch widgets.
    m_progress->setRange(0, 1000);
    auto* tick = new QTimer(this);
    tick->setInterval(50);
    connect(tick, &QTimer::timeout, this, [this] {
        // An empty file, or one whose size could not be had, would divide by zero. The cap holds
        // the bar at its end if more is read than was measured.
        if (m_size > 0)
            m_progress->setValue(static_cast<int>(std::min<qint64>(1000, m_read * 1000 / m_size)));
    });
    tick->start();
    // The path is captured by copy, since the constructor's reference may be gone while the thread
    // still runs. `finished` is emitted on the reading thread, and as the dialog lives on the
    // window's thread, `done()` is queued to run there.
    m_thread.reset(QThread::create([this, textPath] { read(textPath); }));
    connect(m_thread.get(), &QThread::finished, this, &ImportDialog::done);
    m_thread->start();
}

// The wait must come before the members are destroyed: the thread writes to `m_found` and
// `m_items`, and a `QThread` may not be destroyed while it runs.
ImportDialog::~ImportDialog()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void ImportDialog::read(const QString& path)
{
    // Only this thread touches the results until it has finished.
    Collector sink(m_found);
    try {
        questions::InputFile file(path);
        CountingSource counted(file, m_read, m_stop);
        ImportOptions options;
        options.skipBad = true; // the good ones are shown and may be taken; the bad ones are listed
        const ImportSummary s = importText(counted, options, sink);
        m_outcome = tr("%1, %2: вопросов %3; с ошибками %4, других видов %5.")
                        .arg(s.form, encodingName(s.encoding))
                        .arg(s.imported)
                        .arg(s.bad)
                        .arg(s.unsupported);
        // A reading the parser stopped itself is not a failure: `m_failed` stays false and the
        // questions read so far can still be taken.
        if (s.stopped)
            m_outcome += tr(" Чтение остановлено ошибкой.");
    } catch (const Exception& e) {
        m_failed = true;
        m_outcome = e.message();
    }
    // Each question and each problem, in the order the text gave them; the questions read before
    // a failure are listed, but not taken.
    size_t r = 0;
    // `r` carries on between calls, so each question is listed once. With three questions and
    // `recordsBefore` of 1, 1, 3 the list is question 1, two problems, questions 2 and 3, then the
    // last problem.
    const auto questionsUpTo = [&](size_t end) {
        for (; r < end; ++r)
            m_items.push_back({m_found.recordLines[r], tr("вопрос %1").arg(r + 1),
                               storedText(m_found.records[r].QuestionLine1)});
    };
    for (size_t p = 0; p < m_found.problems.size(); ++p) {
        questionsUpTo(m_found.recordsBefore[p]);
        const Problem& problem = m_found.problems[p];
        m_items.push_back({problem.line, kindOf(problem.severity), problem.what});
    }
    // Lists the questions after the last problem, or all of them when there was none.
    questionsUpTo(m_found.records.size());
    // Cleared only now, as the loop above needed the records; the items hold their own texts.
    // After a failure or a cancel `records()` is therefore empty.
    if (m_failed)
        m_found.records.clear();
}

// Runs on the window's thread once the reader has finished, which is why the results are used here
// without a lock.
void ImportDialog::done()
{
    m_finished = true;
    m_progress->setValue(1000);
    m_summary->setText(m_outcome);
    // Stable, so that entries with the same line keep the order `read` gave them. Entries without
    // a line number (0) come first and get a blank cell.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b) { return a.line < b.line; });
    m_preview->setRowCount(static_cast<int>(m_items.size()));
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const Item& item = m_items[static_cast<size_t>(i)];
        m_preview->setItem(i, 0,
                           new QTableWidgetItem(item.line > 0 ? QString::number(item.line) : QString()));
        m_preview->setItem(i, 1, new QTableWidgetItem(item.kind));
        m_preview->setItem(i, 2, new QTableWidgetItem(item.text));
    }
    m_preview->resizeColumnToContents(0);
    m_preview->resizeColumnToContents(1);
    const bool any = !m_failed && !m_found.records.empty();
    m_add->setEnabled(any);
    m_replace->setEnabled(any);
}

// The choice is stored before the dialog closes, so it is ready when `exec()` returns. Closing the
// window by other means does not pass here and leaves `m_choice` at its initial `Cancel`.
void ImportDialog::choose(Choice c)
{
    m_choice = c;
    if (c == Cancel)
        reject();
    else
        accept();
}

} // namespace teacher
