// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where results go, as the installation's settings file says (the file that also holds the
// editor's password). Keys, all in the group "results":
//   store       sqlite (the default), postgresql or off
//   connection  the school server in libpq's form, "host=... dbname=... user=..."; never a
//               password: that comes from a libpq password file, peer or other server-side
//               authentication, and a password found here is dropped with a warning
//   askName     true to ask the pupil's name and class before each attempt (default false)

#include <QString>
#include <QStringList>

namespace results {

enum class StoreKind
{
    Off,
    Sqlite,
    Postgresql
};

struct Settings
{
    StoreKind store = StoreKind::Sqlite;
    QString connection; // libpq key/value form, password removed
    bool askName = false;
    // The local database: every attempt with the SQLite store, pending ones with the server.
    QString localFile;
    // What was wrong in the settings, for the log.
    QStringList warnings;
};

// Reads the results settings from `iniFile`; a missing file gives the defaults.
Settings readSettings(const QString& iniFile);

// $XDG_DATA_HOME/velt/results.sqlite, with ~/.local/share when the variable is unset.
QString defaultLocalFile();

// A libpq connection string (key/value or URI) parsed and written back as key/value pairs,
// without any password. `error` is set, and an empty string returned, when it cannot be parsed.
QString connectionWithoutPassword(const QString& conninfo, bool* hadPassword, QString* error);

} // namespace results
