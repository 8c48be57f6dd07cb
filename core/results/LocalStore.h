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
#include <memory>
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

class LocalStore
{
public:
    // The schema version this program writes; an older file is brought forward on opening.
    static constexpr int kSchemaVersion = 3;

    // Opens the file, creating it and its folder when missing. Throws an Exception when it
    // cannot, or when the file was made by a newer program (it is then left untouched).
    explicit LocalStore(const QString& file);
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const QString& file() const { return m_file; }
    int schemaVersion();

    // Keeps an attempt for good (the local store).
    void keep(const Attempt& attempt);

    // Attempts kept for good, oldest first.
    std::vector<Attempt> kept();
    int keptCount();
    // Every attempt here, kept or pending, by start, read as it is gone over; the source must
    // not outlive the store.
    std::unique_ptr<AttemptSource> attemptSource();

    // The attempts limit of a protected exam: attempts kept by `login` on the test with this
    // fingerprint, and the further attempts a teacher granted there.
    int attemptsOn(const QString& login, const QString& testSha256);
    int grantsOn(const QString& login, const QString& testSha256);
    void grant(const QString& login, const QString& testSha256);

    void noteFailure(const QString& message);
    FailureSummary failures();

private:
    friend class Outbox; // the pending attempts are its rows
    static const sqlrows::Dialect& dialect();
    void migrate();
    void save(const Attempt& attempt, const QString& state);
    int count(const QString& state);

    QString m_file;
    QString m_connection;
};

} // namespace results
