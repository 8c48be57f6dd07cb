-- SPDX-License-Identifier: GPL-3.0-or-later
-- A results database as the first release made it: its sql/schema.sql (version 1) and
-- sql/roles.sql, kept as they were, for the test that brings such a database forward.

BEGIN;

CREATE SCHEMA quiz;
REVOKE ALL ON SCHEMA quiz FROM PUBLIC;

CREATE TABLE quiz.schema_version (
    version integer NOT NULL
);
INSERT INTO quiz.schema_version VALUES (1);

-- One row per attempt: who took it where and when, and the totals. The id is made by the quiz
-- computer, so an attempt sent twice is one row.
CREATE TABLE quiz.attempts (
    id uuid PRIMARY KEY,
    login text NOT NULL,
    full_name text NOT NULL,
    host text NOT NULL,
    pupil_name text,
    pupil_class text,
    started_at timestamptz NOT NULL,
    ended_at timestamptz NOT NULL,
    questions_folder text NOT NULL,
    fingerprint text NOT NULL,
    asked integer NOT NULL CHECK (asked >= 0),
    right_count integer NOT NULL CHECK (right_count BETWEEN 0 AND asked),
    mark integer CHECK (mark BETWEEN 2 AND 5),
    finished boolean NOT NULL,
    -- Filled in by the server, never by the sender.
    recorded_by name NOT NULL DEFAULT session_user,
    received_at timestamptz NOT NULL DEFAULT now(),
    CHECK (ended_at >= started_at)
);
CREATE INDEX attempts_started ON quiz.attempts (started_at);

-- One row per question asked in an attempt, in order.
CREATE TABLE quiz.answers (
    attempt_id uuid NOT NULL REFERENCES quiz.attempts (id),
    seq integer NOT NULL CHECK (seq >= 1),
    record_no integer NOT NULL CHECK (record_no >= 1),
    record_hash text NOT NULL,
    first_line text NOT NULL,
    right_answer integer NOT NULL,
    answer integer CHECK (answer BETWEEN 1 AND 5),
    is_right boolean NOT NULL,
    PRIMARY KEY (attempt_id, seq)
);

COMMIT;

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_pupil') THEN
        CREATE ROLE quiz_pupil NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_teacher') THEN
        CREATE ROLE quiz_teacher NOLOGIN;
    END IF;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA quiz FROM PUBLIC;
GRANT USAGE ON SCHEMA quiz TO quiz_pupil, quiz_teacher;

-- INSERT ... ON CONFLICT DO NOTHING, which the quiz sends so that a repeated attempt is kept
-- once, needs the INSERT right alone. The server's own columns are left out.
GRANT INSERT (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder,
              fingerprint, asked, right_count, mark, finished)
    ON quiz.attempts TO quiz_pupil;
GRANT INSERT ON quiz.answers TO quiz_pupil;

GRANT SELECT ON quiz.attempts, quiz.answers, quiz.schema_version TO quiz_teacher;

COMMIT;
