// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ResultsLoader.h"

#include "core/runtime/Failures.h"

#include <algorithm>

namespace teacher {

// Runs each reading of the store on a thread of its own and hands the result back on the thread
// this object lives in. A worker gets copies of the settings and shared objects for its progress
// and result, so it touches no member. A generation number, raised by each load, summarise and
// dropSummary, tells a finished summary whether it is still wanted. The destructor raises the
// cancel flags and then waits for every thread left.
ResultsLoader::ResultsLoader(QString settingsFile, QString database, QObject* parent)
    : QObject(parent), m_settingsFile(std::move(settingsFile)), m_database(std::move(database))
{
}

ResultsLoader::~ResultsLoader()
{
    // Both flags go up before the first wait, so the readings wind down together. Reading a single
    // attempt has no flag here and is waited for to its end.
    for (const auto& p : {m_loadProgress, m_summaryProgress})
        if (p)
            p->cancel = true;
    for (QThread* t : m_threads) {
        t->wait();
        delete t;
    }
}

void ResultsLoader::runInBackground(std::function<void()> work, std::function<void()> done)
{
    QThread* t = QThread::create(std::move(work));
    m_threads.push_back(t);
    // With this object as the receiver, the lambda is queued to its thread. Once the object is
    // destroyed, the lambda no longer runs and neither does `done`.
    connect(t, &QThread::finished, this, [this, t, done = std::move(done)] {
        // The thread leaves the list before deleteLater, or the destructor would delete it a
        // second time. `done` comes last, as it may start another reading and add to the list.
        m_threads.erase(std::find(m_threads.begin(), m_threads.end(), t));
        t->deleteLater();
        done();
    });
    t->start();
}

void ResultsLoader::load(std::function<void(std::shared_ptr<LoadedAttempts>)> done)
{
    // A filter's figures still being made are of the attempts read before.
    ++m_summaryGeneration;
    m_summaryPending = false;
    if (m_summaryProgress)
        m_summaryProgress->cancel = true;
    m_loading = true;
    m_loadProgress = std::make_shared<ReadProgress>();
    auto loaded = std::make_shared<LoadedAttempts>();
    runInBackground([loaded, progress = m_loadProgress, settings = m_settingsFile,
                     database = m_database] { *loaded = loadAttempts(settings, database, *progress); },
                    [this, loaded, done = std::move(done)] {
                        // Cleared before the callback, which asks isLoading to decide what to
                        // show.
                        m_loading = false;
                        done(loaded);
                    });
}

void ResultsLoader::dropSummary()
{
    ++m_summaryGeneration;
    m_summaryPending = false;
    if (m_summaryProgress)
        m_summaryProgress->cancel = true;
    m_summaryProgress.reset();
}

void ResultsLoader::summarise(std::shared_ptr<const QSet<QUuid>> ids, const results::SummaryOptions& texts,
                              std::function<void(SummarisedAttempts&)> done)
{
    dropSummary();
    // Taken after dropSummary has raised it. If a second call follows, the first one's number no
    // longer matches: its result is dropped, and the pending flag stays set for the second.
    const int generation = m_summaryGeneration;
    m_summaryPending = true;
    m_summaryProgress = std::make_shared<ReadProgress>();
    auto out = std::make_shared<SummarisedAttempts>();
    runInBackground(
        [out, ids, progress = m_summaryProgress, texts, settings = m_settingsFile, database = m_database] {
            *out = summariseStored(
                settings, database, [&](const results::Attempt& a) { return ids->contains(a.id); }, texts,
                *progress);
        },
        [this, out, generation, done = std::move(done)] {
            // A newer filter's figures replace these.
            if (generation != m_summaryGeneration)
                return;
            m_summaryPending = false;
            done(*out);
        });
}

void ResultsLoader::readAttempt(
    const QUuid& id, std::function<void(const std::optional<results::Attempt>&, const QString&)> done)
{
    auto found = std::make_shared<std::optional<results::Attempt>>();
    auto error = std::make_shared<QString>();
    runInBackground(
        [found, error, id, settings = m_settingsFile, database = m_database] {
            // An exception leaving the thread's function would end the program, so it is carried
            // over as text.
            try {
                *found = teacher::readAttempt(settings, database, id);
            } catch (const Exception& e) {
                *error = e.message();
            } catch (const std::exception& e) {
                *error = QString::fromLocal8Bit(e.what());
            }
        },
        [found, error, done = std::move(done)] { done(*found, *error); });
}

void ResultsLoader::cancel()
{
    if (m_loading && m_loadProgress)
        m_loadProgress->cancel = true;
    else if (m_summaryPending && m_summaryProgress)
        m_summaryProgress->cancel = true;
}

std::shared_ptr<const ReadProgress> ResultsLoader::progress() const
{
    // Null before the first reading and, outside a reading, after dropSummary; callers have to
    // check.
    return m_loading ? m_loadProgress : m_summaryProgress;
}

} // namespace teacher
