-- SPDX-License-Identifier: GPL-3.0-or-later
-- The results schema of the quiz, version 2, for a school's PostgreSQL server. Run it once, as
-- the database's owner, in the database the quiz computers will write to:
--     createdb quiz && psql -d quiz -f schema.sql && psql -d quiz -f roles.sql
-- Later versions of the program bring scripts that move the schema forward from the version in
-- quiz.schema_version (migrate-2.sql brings a version 1 database to version 2).

BEGIN;

CREATE SCHEMA quiz;
REVOKE ALL ON SCHEMA quiz FROM PUBLIC;

CREATE TABLE quiz.schema_version (
    version integer NOT NULL
);
INSERT INTO quiz.schema_version VALUES (2);

-- One row per attempt: who took it where and when, and the totals. The id is made by the quiz
-- computer, so an attempt sent twice is one row. Texts have the lengths the program cuts them to
-- (core/results/Attempt.h): a forged row of megabytes would otherwise reach every teacher's
-- command.
CREATE TABLE quiz.attempts (
    id uuid PRIMARY KEY,
    login text NOT NULL CHECK (length(login) <= 256),
    full_name text NOT NULL CHECK (length(full_name) <= 256),
    host text NOT NULL CHECK (length(host) <= 256),
    pupil_name text CHECK (length(pupil_name) <= 256),
    pupil_class text CHECK (length(pupil_class) <= 256),
    started_at timestamptz NOT NULL,
    ended_at timestamptz NOT NULL,
    questions_folder text NOT NULL CHECK (length(questions_folder) <= 4096),
    fingerprint text NOT NULL CHECK (length(fingerprint) <= 64),
    asked integer NOT NULL CHECK (asked >= 0),
    right_count integer NOT NULL CHECK (right_count BETWEEN 0 AND asked),
    mark integer CHECK (mark BETWEEN 2 AND 5),
    finished boolean NOT NULL,
    -- Which test it was: the SHA-256 of the whole questions file at the attempt's start, in
    -- lowercase hex; NULL for attempts from before it was recorded.
    test_sha256 text CHECK (test_sha256 ~ '^[0-9a-f]{64}$'),
    -- Filled in by the server, never by the sender.
    recorded_by name NOT NULL DEFAULT session_user,
    received_at timestamptz NOT NULL DEFAULT now(),
    CHECK (ended_at >= started_at)
);
CREATE INDEX attempts_started ON quiz.attempts (started_at);

-- One row per question asked in an attempt, in order.
CREATE TABLE quiz.answers (
    attempt_id uuid NOT NULL REFERENCES quiz.attempts (id),
    seq integer NOT NULL CHECK (seq BETWEEN 1 AND 65535),
    record_no integer NOT NULL CHECK (record_no >= 1),
    record_hash text NOT NULL CHECK (length(record_hash) <= 64),
    first_line text NOT NULL CHECK (length(first_line) <= 256),
    right_answer integer NOT NULL,
    answer integer CHECK (answer BETWEEN 1 AND 5),
    is_right boolean NOT NULL,
    PRIMARY KEY (attempt_id, seq)
);

COMMIT;
