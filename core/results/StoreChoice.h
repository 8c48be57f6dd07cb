// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which store a teacher's reading of results goes to, by one rule for the command and the
// workspace alike: the teacher's own server connection when the settings name a server, else
// the judge's store on this computer when it is there and the teacher may read it, else the
// local file. The teacher's connection is the libpq service "quiz" of the teacher's own service
// file, never the room's judge role, whose password the teacher does not hold.

#include "core/results/Settings.h"

#include <QString>

namespace results {

enum class ChosenStore
{
    Server,     // `where` is a connection string, without a password
    JudgeStore, // `where` is the judge's SQLite file
    LocalFile   // `where` is the local SQLite file (it may be missing)
};

struct StoreChoice
{
    ChosenStore kind = ChosenStore::LocalFile;
    QString where;
};

// The judge's store on this computer: $STATE_DIRECTORY/results.sqlite as the service is given
// it, else /var/lib/velt-quiz/judge/results.sqlite. A tests' build takes `[exam] store` of
// `settingsFile` instead, and none when it is not set, so that no test finds the computer's.
QString judgeStoreFile(const QString& settingsFile);
// The service's own default, whatever the build.
QString installedJudgeStoreFile();

// Whether the teacher's service file (PGSERVICEFILE, else ~/.pg_service.conf) has a [quiz].
bool hasTeacherService();

// The store for `settings` (read from `settingsFile`). A non-empty `server` or `database`, as
// given on the command line, is taken as it stands: the server first, then the file.
StoreChoice chooseStore(const Settings& settings, const QString& settingsFile, const QString& server = {},
                        const QString& database = {});

// The judge's store when it is there and readable by this account, else empty.
QString readableJudgeStore(const QString& settingsFile);

// How many attempts wait in this computer's judge outbox, or -1 when the judge's store is not
// here or cannot be read by this account.
int judgeOutboxPending(const QString& settingsFile);

} // namespace results
