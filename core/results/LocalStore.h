// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SQLite database in the user's data folder. It keeps every attempt when the installation
// stores results locally, and holds the attempts still to be sent when it names a server
// ("pending"), so an attempt is never only in memory once it has ended. Each attempt is one
// transaction in a rollback journal with full syncing: a kill or power cut at any moment leaves
// every earlier attempt whole. (A rollback journal rather than WAL: WAL needs shared memory,
// which home folders on a network file system do not offer.)

#include "core/results/Attempt.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace results {
namespace sqlrows {
struct Dialect;
}

struct FailureSummary
{
    int count = 0;
    QDateTime last; // UTC
    QString lastMessage;
};

struct Quarantined
{
    Attempt attempt;
    QDateTime at; // when it was set aside, UTC
    QString reason;
};

class LocalStore
{
public:
    // The schema version this program writes; an older file is brought forward on opening.
    static constexpr int kSchemaVersion = 8;

    // Opens the file, creating it and its folder when missing. Throws an Exception when it
    // cannot, and a DamagedDatabase when the file is not a database of this program's or an
    // older one (it is then left untouched).
    // `lockWait` is how long a write waits for other programs holding the file: short for the
    // window, which must not hang, longer for the outbox's thread.
    explicit LocalStore(const QString& file, std::chrono::milliseconds lockWait = std::chrono::seconds(1));
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const QString& file() const { return m_file; }
    int schemaVersion();

    // Keeps an attempt for good (the local store).
    void keep(const Attempt& attempt);
    // Several at once, in one transaction: all or none.
    void keep(const std::vector<Attempt>& attempts);

    // Attempts kept for good, oldest first.
    std::vector<Attempt> kept();
    int keptCount();
    // Every attempt here, kept or pending, by start, read as it is gone over; the source must
    // not outlive the store.
    std::unique_ptr<AttemptSource> attemptSource();
    // How many that source goes over.
    int attemptCount();
    // One of them with its answers; none when it is not here.
    std::optional<Attempt> attempt(const QUuid& id);

    // The attempts limit of a protected exam: attempts kept by `login` on the test with this
    // fingerprint, and the further attempts a teacher granted there.
    int attemptsOn(const QString& login, const QString& testSha256);
    int grantsOn(const QString& login, const QString& testSha256);
    // `grantedBy`: the teacher's account; empty for a grant made on the store itself.
    void grant(const QString& login, const QString& testSha256, const QString& grantedBy = QString());

    void noteFailure(const QString& message);
    FailureSummary failures();
    // After a round the server took whole: the failures noted before it are over.
    void clearFailures();

    // The end of a send round, in one transaction: the attempts the server took are forgotten,
    // those it refused are set aside with its reason.
    // A judge's kept attempts the server has not had put back in the outbox; how many.
    int queueUnsent();
    void settle(const std::vector<QUuid>& sent, const std::vector<std::pair<QUuid, QString>>& refused);
    std::vector<Quarantined> quarantined();
    // Makes quarantined attempts pending again: those named, or all when none is named.
    // Returns how many.
    int release(const std::vector<QUuid>& ids = {});

    // Renames a damaged file (and its journal) to FILE.damaged-DATE, so that a fresh one is
    // started; returns the new name. `recover` does so only when the file is still damaged (two
    // writers may find it at once), and returns the message for the log and the failures
    // table, or an empty string when it was not moved.
    static QString moveAside(const QString& file);
    static QString recover(const QString& file, const QString& why);
    static QStringList damagedCopies(const QString& file);

private:
    friend class Outbox;          // the pending attempts are its rows
    friend class RunningAttempts; // and a protected exam's running ones
    static const sqlrows::Dialect& dialect();
    void migrate();
    void save(const std::vector<Attempt>& attempts, const QString& state);
    int count(const QString& state);
    int countWhere(const QString& condition);

    QString m_file;
    QString m_connection;
};

} // namespace results
