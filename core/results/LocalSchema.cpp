// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/LocalSchema.h"

namespace results {
namespace {

// Each entry brings the schema from its index to the next version. Later versions append to
// this list and never change what is already in it.
const std::vector<std::vector<const char*>> kMigrations = {
    {
        "CREATE TABLE attempts ("
        " id TEXT PRIMARY KEY,"
        " state TEXT NOT NULL CHECK (state IN ('kept', 'pending')),"
        " login TEXT NOT NULL, full_name TEXT NOT NULL, host TEXT NOT NULL,"
        " pupil_name TEXT, pupil_class TEXT,"
        " started_at TEXT NOT NULL, ended_at TEXT NOT NULL,"
        " questions_folder TEXT NOT NULL, fingerprint TEXT NOT NULL,"
        " asked INTEGER NOT NULL, right_count INTEGER NOT NULL, mark INTEGER,"
        " finished INTEGER NOT NULL)",
        "CREATE INDEX attempts_by_state ON attempts (state, started_at)",
        "CREATE TABLE answers ("
        " attempt_id TEXT NOT NULL REFERENCES attempts (id) ON DELETE CASCADE,"
        " seq INTEGER NOT NULL, record_no INTEGER NOT NULL,"
        " record_hash TEXT NOT NULL, first_line TEXT NOT NULL, right_answer INTEGER NOT NULL,"
        " answer INTEGER, is_right INTEGER NOT NULL,"
        " PRIMARY KEY (attempt_id, seq)) WITHOUT ROWID",
        "CREATE TABLE failures (at TEXT NOT NULL, message TEXT NOT NULL)",
    },
    // Which test an attempt was: the SHA-256 of the whole questions file. Older rows have none.
    {"ALTER TABLE attempts ADD COLUMN test_sha256 TEXT"},
    {
        // The judge's store: who recorded the attempt, and the further attempts a teacher
        // granted beyond the installation's limit.
        "ALTER TABLE attempts ADD COLUMN recorded_by TEXT",
        "CREATE INDEX attempts_by_test ON attempts (login, test_sha256)",
        "CREATE TABLE grants (login TEXT NOT NULL, test_sha256 TEXT NOT NULL, granted_at TEXT NOT NULL)",
    },
    {
        // Pending attempts the server refused, set aside with its reason until retried.
        "CREATE TABLE quarantine ("
        " attempt_id TEXT PRIMARY KEY REFERENCES attempts (id) ON DELETE CASCADE,"
        " at TEXT NOT NULL, reason TEXT NOT NULL)",
    },
    {
        // The exam options an attempt ran under, and whether its time limit ended it. Older
        // rows read as none and not by time.
        "ALTER TABLE attempts ADD COLUMN exam_options TEXT",
        "ALTER TABLE attempts ADD COLUMN ended_by_time INTEGER",
    },
    {
        // A protected exam's running attempts, so that neither a window nor the judge lost
        // costs one: the plan each follows (per question a u32 record place and five answer
        // places; a test asked in order, only its u32 count with the high bit set), its
        // deadline on the wall clock, every judgement as it is made, and the bytes of each test
        // one runs over, since a teacher may replace the file meanwhile.
        "CREATE TABLE running ("
        " id TEXT PRIMARY KEY, login TEXT NOT NULL, test_sha256 TEXT NOT NULL,"
        " header TEXT NOT NULL, plan BLOB NOT NULL, short_tail INTEGER NOT NULL,"
        " deadline_ms INTEGER, seen_ms INTEGER NOT NULL,"
        " UNIQUE (login, test_sha256))",
        "CREATE TABLE running_steps ("
        " attempt_id TEXT NOT NULL REFERENCES running (id) ON DELETE CASCADE,"
        " seq INTEGER NOT NULL, answer INTEGER NOT NULL, is_right INTEGER NOT NULL,"
        " PRIMARY KEY (attempt_id, seq)) WITHOUT ROWID",
        "CREATE TABLE running_tests (sha256 TEXT PRIMARY KEY, bytes BLOB NOT NULL)",
    },
    // The judge's kept attempts that reached the school's server: those kept while the settings
    // named none are sent once they do. Older rows read as not sent, and are sent again once,
    // which the server takes as the copy it already has.
    {"CREATE TABLE IF NOT EXISTS sent_attempts ("
     " attempt_id TEXT PRIMARY KEY REFERENCES attempts (id) ON DELETE CASCADE) WITHOUT ROWID"},
    // Who granted an attempt: the teacher's account, as the kernel named it to the judge, or
    // none for a grant made on the store itself (root's). Older grants have none.
    {"ALTER TABLE grants ADD COLUMN granted_by TEXT"},
};

} // namespace

const std::vector<std::vector<const char*>>& localMigrations()
{
    return kMigrations;
}

} // namespace results
