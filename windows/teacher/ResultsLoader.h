// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results page's readings of the store, each on a thread of its own so that a slow server
// holds nothing: every attempt, the figures of the rows a filter leaves (a newer filter's
// replacing an older one's), one attempt's answers. What each brings is handed back on the
// page's thread; what is still under way when the page closes is stopped and waited for.

#include "windows/teacher/AttemptSource.h"

#include <QObject>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace teacher {

class ResultsLoader : public QObject
{
    Q_OBJECT
public:
    // Reads the store the settings file names; a non-empty `database` instead.
    ResultsLoader(QString settingsFile, QString database, QObject* parent = nullptr);
    ~ResultsLoader() override;

    // Reads every attempt; figures still being made are dropped.
    void load(std::function<void(std::shared_ptr<LoadedAttempts>)> done);
    bool isLoading() const { return m_loading; }

    // Summarises the stored attempts of `ids` in one pass; figures being made for an earlier
    // call are dropped.
    void summarise(std::shared_ptr<const QSet<QUuid>> ids, const results::SummaryOptions& texts,
                   std::function<void(SummarisedAttempts&)> done);
    // The figures being made are not wanted: their pass is stopped and they never come.
    void dropSummary();
    bool summaryPending() const { return m_summaryPending; }

    // Attempt `id` with its answers; none when the store no longer has it, and `error` set
    // when the store could not be read.
    void
    readAttempt(const QUuid& id,
                std::function<void(const std::optional<results::Attempt>& found, const QString& error)> done);

    // Stops the reading under way, else the summary: what was read so far is handed back.
    void cancel();
    // How far the reading under way has come, else the last summary's.
    std::shared_ptr<const ReadProgress> progress() const;

private:
    void runInBackground(std::function<void()> work, std::function<void()> done);

    QString m_settingsFile, m_database;
    bool m_loading = false, m_summaryPending = false;
    int m_summaryGeneration = 0;
    std::shared_ptr<ReadProgress> m_loadProgress, m_summaryProgress;
    std::vector<QThread*> m_threads;
};

} // namespace teacher
