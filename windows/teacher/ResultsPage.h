// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results page of the teacher's workspace: the attempts this installation keeps, filtered
// and sorted; for the test chosen, its summary with the marks' distribution as a chart and the
// item analysis; a pupil's attempt question by question; the HTML report in the desktop's
// browser; the rows shown exported to CSV and .xlsx. Every figure comes from the core's
// results::Summariser over a pass through the store, the same as the report's; the page only
// formats it, and holds a row per attempt, never their answers. Its form is ResultsPage.ui; the
// readings are ResultsLoader's, the figures' drawing ResultsFigures'.

#include "core/results/Statistics.h"
#include "windows/teacher/AttemptDialog.h"
#include "windows/teacher/AttemptModel.h"
#include "windows/teacher/ResultsLoader.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace teacher {

namespace Ui {
class ResultsPage;
}
class ResultsFigures;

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
    bool isLoading() const { return m_loader.isLoading(); }
    AttemptModel& model() { return m_model; }
    // The summaries of the rows shown, by test, as the report makes them.
    const std::vector<results::Summary>& summaries() const { return *m_summaries; }
    bool summaryPending() const { return m_loader.summaryPending(); }

    bool exportCsv(const QString& path);
    bool exportXlsx(const QString& path);
    // Writes the report of the rows shown and hands it to the opener (the desktop's browser).
    bool openReport();
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    // Reads the attempt's answers from the store, then shows them in an AttemptDialog.
    void openAttempt(int row);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void loaded();
    void summarised();

private:
    void setUpAttemptsView();
    void applyFilter();
    void loadDone(std::shared_ptr<LoadedAttempts> result);
    void summarise();
    void publish(std::shared_ptr<const std::vector<results::Summary>> summaries);
    void showSection(int index);
    void fillTests();
    void showProgress();
    void stopProgress();
    QString selectionInWords() const;
    void fail(const QString& text);

    std::unique_ptr<Ui::ResultsPage> m_ui;
    AttemptModel m_model;
    ResultsLoader m_loader;
    ResultsFigures* m_figures;
    QTimer* m_tick;
    std::shared_ptr<const AttemptRows> m_rows;
    // Every attempt read, and the rows shown (the same when nothing is filtered out).
    std::shared_ptr<const std::vector<results::Summary>> m_all, m_summaries;
    results::SummaryOptions m_texts;
    QString m_source, m_pendingNote, m_loadNote;
    bool m_judged = false;
    bool m_everLoaded = false;
    std::function<bool(const QUrl&)> m_openUrl;
    std::unique_ptr<QTemporaryDir> m_reports;
};

} // namespace teacher
