// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results page of the teacher's workspace: the attempts this installation keeps, filtered
// and sorted; for the test chosen, its summary with the marks' distribution as a chart and the
// item analysis; a pupil's attempt question by question; the HTML report in the desktop's
// browser; the rows shown exported to CSV and .xlsx. Every figure comes from the core's
// results::Summariser over a pass through the store, the same as the report's; the page only
// formats it, and holds a row per attempt, never their answers.

#include "core/results/Statistics.h"
#include "windows/teacher/AttemptModel.h"
#include "windows/teacher/AttemptSource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QChartView;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;
QT_END_NAMESPACE

namespace teacher {

// One attempt question by question: the question, the answer given and the right one.
class AttemptDialog : public QDialog
{
    Q_OBJECT
public:
    AttemptDialog(const results::Attempt& attempt, const results::SummaryOptions& texts,
                  QWidget* parent = nullptr);
};

class ResultsPage : public QWidget
{
    Q_OBJECT
public:
    // Reads the store the settings file names; a non-empty `database` instead (the tests').
    explicit ResultsPage(QString settingsFile, QString database = {}, QWidget* parent = nullptr);
    ~ResultsPage() override;

    // Reads the attempts again, in the background.
    void reload();
    // Stops the reading or the summary under way: what was read so far stays shown.
    void cancel();
    bool isLoading() const { return m_loading; }
    AttemptModel& model() { return m_model; }
    // The summaries of the rows shown, by test, as the report makes them.
    const std::vector<results::Summary>& summaries() const { return *m_summaries; }
    bool summaryPending() const { return m_summaryPending; }

    bool exportCsv(const QString& path);
    bool exportXlsx(const QString& path);
    // Writes the report of the rows shown and hands it to the opener (the desktop's browser).
    bool openReport();
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    // Reads the attempt's answers from the store, then shows them in a dialog.
    void openAttempt(int row);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void loaded();
    void summarised();

private:
    void applyFilter();
    void loadDone(std::shared_ptr<LoadedAttempts> result);
    void summarise();
    void showSection(int index);
    void showItemsChart(const results::Summary* summary);
    void fillTests();
    void runInBackground(std::function<void()> work, std::function<void()> done);
    void showProgress();
    void stopProgress();
    QString selectionInWords() const;
    void fail(const QString& text);

    QString m_settingsFile, m_database;
    AttemptModel m_model;
    std::shared_ptr<const AttemptRows> m_rows;
    // Every attempt read, and the rows shown (the same when nothing is filtered out).
    std::shared_ptr<const std::vector<results::Summary>> m_all, m_summaries;
    results::SummaryOptions m_texts;
    QString m_source, m_loadNote;
    bool m_judged = false;
    bool m_loading = false, m_summaryPending = false, m_everLoaded = false;
    int m_summaryGeneration = 0;
    std::shared_ptr<ReadProgress> m_loadProgress, m_summaryProgress;
    std::vector<QThread*> m_threads;
    std::function<bool(const QUrl&)> m_openUrl;
    std::unique_ptr<QTemporaryDir> m_reports;

    QDateEdit *m_from, *m_to;
    QComboBox *m_group, *m_test, *m_section;
    QLineEdit* m_pupil;
    QPushButton *m_reload, *m_cancel, *m_report, *m_csv, *m_xlsx, *m_open;
    QProgressBar* m_progress;
    QTimer* m_tick;
    QLabel *m_status, *m_summary;
    QTableView* m_view;
    QTableWidget* m_items;
    QChartView *m_chart, *m_itemsChart;
    QBarSet *m_marks, *m_facility, *m_flagged;
    QValueAxis* m_countAxis;
    QBarCategoryAxis* m_questionsAxis;
};

} // namespace teacher
