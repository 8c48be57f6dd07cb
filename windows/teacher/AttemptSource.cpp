// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/AttemptSource.h"

#include "core/judge/ExamSettings.h"
#include "core/results/AnswerTexts.h"
#include "core/results/LocalStore.h"
#include "core/results/ServerReader.h"
#include "core/results/Settings.h"
#include "core/results/StoreChoice.h"
#include "core/runtime/Failures.h"

#include <QCoreApplication>
#include <QFile>

namespace teacher {
namespace {

// Thrown from inside a pass when the teacher stops it; the store's cursors close as it unwinds.
struct Stopped
{
};

// The store the settings name, opened on the calling thread (a connection serves one thread).
class OpenedStore
{
public:
    // Picks the store once and sets exactly one of `m_server` and `m_local`; the other methods go
    // by whether `m_server` is set. The server branch returns early so that no local store is
    // opened beside it.
    OpenedStore(const QString& settingsFile, const QString& database)
    {
        results::Settings s = results::readSettings(settingsFile);
        // The same rule as quiz-results.
        const results::StoreChoice chosen = results::chooseStore(s, settingsFile, {}, database);
        if (chosen.kind == results::ChosenStore::Server) {
            // readSettings has already dropped any password from the string.
            m_server = std::make_unique<results::ServerReader>(chosen.where);
            m_words = QCoreApplication::translate("teacher::AttemptSource", "сервер PostgreSQL (%1)")
                          .arg(chosen.where);
            return;
        }
        // Only the local file is tested for existence, before `LocalStore` is built on it. The
        // message must go on opening with the words `failure()` looks for, or it would be shown
        // behind the general "not read" prefix.
        if (chosen.kind == results::ChosenStore::LocalFile && !QFile::exists(chosen.where))
            throw Exception(
                QCoreApplication::translate("teacher::AttemptSource",
                                            "Нет базы результатов %1: под этой учётной записью на этом "
                                            "компьютере ещё никто не закончил опрос.")
                    .arg(chosen.where));
        m_local = std::make_unique<results::LocalStore>(chosen.where);
        m_words =
            chosen.kind == results::ChosenStore::JudgeStore
                ? QCoreApplication::translate("teacher::AttemptSource", "база службы проверки %1")
                      .arg(chosen.where)
                : QCoreApplication::translate("teacher::AttemptSource", "база SQLite %1").arg(chosen.where);
    }
    const QString& words() const { return m_words; }
    int count() { return m_server ? m_server->attemptCount() : m_local->attemptCount(); }
    // Kept and pending alike, by start.
    void visit(bool withAnswers, ReadProgress& progress,
               const std::function<void(const results::Attempt&)>& each)
    {
        // The cancel flag is tested before an attempt is handed on and the count raised after, so
        // `read` is the number of attempts `each` has finished with. If cancel is set while the
        // 41st is in hand, that one is completed, `read` becomes 41 and the 42nd call throws.
        // Relaxed order is enough, since these atomics carry a number or a flag and publish no
        // other data.
        const std::unique_ptr<results::AttemptSource> source =
            m_server ? m_server->attemptSource() : m_local->attemptSource();
        int read = 0;
        source->visit(withAnswers, [&](const results::Attempt& a) {
            if (progress.cancel.load(std::memory_order_relaxed))
                throw Stopped();
            each(a);
            progress.read.store(++read, std::memory_order_relaxed);
        });
    }
    std::optional<results::Attempt> attempt(const QUuid& id)
    {
        return m_server ? m_server->attempt(id) : m_local->attempt(id);
    }

private:
    std::unique_ptr<results::LocalStore> m_local;
    std::unique_ptr<results::ServerReader> m_server;
    QString m_words;
};

// Puts the general prefix before a store's message, except for the missing-database one, which is
// already a whole sentence for the teacher.
QString failure(const QString& message)
{
    return message.startsWith(QCoreApplication::translate("teacher::AttemptSource", "Нет базы результатов"))
               ? message
               : QCoreApplication::translate("teacher::AttemptSource", "Результаты не прочитаны: %1")
                     .arg(message);
}

} // namespace

// Opens the store, counts it, then fills the rows and the summariser from the same pass, so the
// table and the figures describe the same attempts. Store failures come back in `error`, not as
// exceptions.
LoadedAttempts loadAttempts(const QString& settingsFile, const QString& database, ReadProgress& progress)
{
    LoadedAttempts l;
    // Read before the store is opened, so the judge's state is filled in even when the store then
    // fails.
    l.judged = !judge::readExamSettings(settingsFile).judge.isEmpty();
    l.judgePending = results::judgeOutboxPending(settingsFile);
    results::Summariser summariser;
    try {
        OpenedStore store(settingsFile, database);
        l.source = store.words();
        l.total = store.count();
        progress.total = l.total;
        // One pass: the rows the table shows and the figures of all of them, as they come.
        try {
            // `Stopped` is caught here, inside the outer try, so a cancelled reading goes on to
            // the lines below and still gets summaries of the attempts it did read.
            store.visit(true, progress, [&](const results::Attempt& a) {
                l.rows->add(a);
                summariser.add(a);
            });
        } catch (const Stopped&) {
            l.cancelled = true;
        }
        // This has to follow the pass, as the test folders are known only from the attempts added,
        // and has to precede `finish`, which takes the texts.
        results::addAnswerTextsOfTests(summariser.testFolders(), l.texts);
        l.summaries = summariser.finish(l.texts);
    } catch (const Exception& e) {
        // A failure part way leaves rows already added; a fresh, empty set replaces them so that
        // an error never comes with half a table.
        l.rows = std::make_shared<AttemptRows>();
        l.error = failure(e.message());
    } catch (const std::exception& e) {
        l.rows = std::make_shared<AttemptRows>();
        l.error = failure(QString::fromLocal8Bit(e.what()));
    }
    return l;
}

// Unlike `loadAttempts`, a stop here leaves `summaries` empty, because `finish` is skipped.
// Attempts that `keep` refuses still count as read: with 1000 stored and 30 kept, `read` still
// runs to 1000, matching `total`.
SummarisedAttempts summariseStored(const QString& settingsFile, const QString& database,
                                   const std::function<bool(const results::Attempt&)>& keep,
                                   const results::SummaryOptions& texts, ReadProgress& progress)
{
    SummarisedAttempts out;
    try {
        OpenedStore store(settingsFile, database);
        progress.total = store.count();
        results::Summariser summariser;
        store.visit(true, progress, [&](const results::Attempt& a) {
            if (keep(a))
                summariser.add(a);
        });
        out.summaries = summariser.finish(texts);
    } catch (const Stopped&) {
        out.cancelled = true;
    } catch (const Exception& e) {
        out.error = failure(e.message());
    } catch (const std::exception& e) {
        out.error = failure(QString::fromLocal8Bit(e.what()));
    }
    return out;
}

// Opens a store of its own for the one lookup, so it can be called from whichever thread needs the
// attempt. Nothing is caught here: the caller gets the store's message without the prefix
// `failure()` adds.
std::optional<results::Attempt> readAttempt(const QString& settingsFile, const QString& database,
                                            const QUuid& id)
{
    OpenedStore store(settingsFile, database);
    return store.attempt(id);
}

} // namespace teacher
