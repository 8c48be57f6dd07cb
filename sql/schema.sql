-- SPDX-License-Identifier: GPL-3.0-or-later
-- The results schema of the quiz, version 4, for a school's PostgreSQL server. Run it once, as
-- the database's owner, in the database the quiz computers will write to:
--     createdb quiz && psql -d quiz -f schema.sql && psql -d quiz -f roles.sql
-- Later versions of the program bring scripts that move the schema forward from the version in
-- quiz.schema_version (migrate-2.sql brings a version 1 database to version 2, migrate-3.sql
-- version 2 to 3, migrate-4.sql version 3 to 4).

BEGIN;

CREATE SCHEMA quiz;
REVOKE ALL ON SCHEMA quiz FROM PUBLIC;

CREATE TABLE quiz.schema_version (
    version integer NOT NULL
);
INSERT INTO quiz.schema_version VALUES (4);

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
    started_at timestamptz NOT NULL CHECK (started_at >= '2000-01-01'),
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
    -- The exam options the attempt ran under ("shuffle=both draw=10 time=20"), empty for none,
    -- and whether its time limit ended it; NULL for attempts from before they were recorded.
    exam_options text CHECK (length(exam_options) <= 256),
    ended_by_time boolean,
    -- Filled in by the server, never by the sender.
    recorded_by name NOT NULL DEFAULT session_user,
    received_at timestamptz NOT NULL DEFAULT now(),
    CHECK (ended_at >= started_at),
    -- No attempt lasts a week, nor ends in the future (a day's leeway for a wrong clock).
    CHECK (ended_at - started_at <= interval '7 days'),
    CHECK (ended_at <= received_at + interval '1 day')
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

-- The quiz window's mark: 5 × right / asked rounded half down, at least 2.
CREATE FUNCTION quiz.mark_for(right_count integer, asked integer) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT
    RETURN greatest(2, (5 * right_count) / asked + CASE WHEN 2 * ((5 * right_count) % asked) > asked THEN 1 ELSE 0 END);

-- An attempt's totals and mark must agree with its answer rows: asked = the rows (a question
-- passed over or cut short has a row with no answer), right = the rows judged right, the mark
-- the window's formula when something was asked and the attempt finished, else none. Checked
-- at the commit, when the attempt and its answers are all in.
CREATE FUNCTION quiz.check_attempt(attempt uuid) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, quiz
AS $$
DECLARE
    a quiz.attempts;
    rows_count integer;
    rights integer;
BEGIN
    SELECT * INTO a FROM quiz.attempts WHERE id = attempt;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT count(*), count(*) FILTER (WHERE is_right) INTO rows_count, rights
        FROM quiz.answers WHERE attempt_id = attempt;
    IF a.asked <> rows_count THEN
        RAISE EXCEPTION 'attempt %: % asked, but % answer rows', attempt, a.asked, rows_count;
    END IF;
    IF a.right_count <> rights THEN
        RAISE EXCEPTION 'attempt %: % right, but % rows judged right', attempt, a.right_count, rights;
    END IF;
    IF a.finished AND a.asked >= 1 THEN
        IF a.mark IS DISTINCT FROM quiz.mark_for(a.right_count, a.asked) THEN
            RAISE EXCEPTION 'attempt %: mark % for % of %', attempt, a.mark, a.right_count, a.asked;
        END IF;
    ELSIF a.mark IS NOT NULL THEN
        RAISE EXCEPTION 'attempt %: a mark for an attempt unfinished or without questions', attempt;
    END IF;
END
$$;
CREATE FUNCTION quiz.check_attempt_row() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, quiz AS $$ BEGIN PERFORM quiz.check_attempt(NEW.id); RETURN NULL; END $$;
CREATE FUNCTION quiz.check_answer_row() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, quiz AS $$ BEGIN PERFORM quiz.check_attempt(NEW.attempt_id); RETURN NULL; END $$;
CREATE CONSTRAINT TRIGGER attempt_agrees AFTER INSERT OR UPDATE ON quiz.attempts
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION quiz.check_attempt_row();
CREATE CONSTRAINT TRIGGER answers_agree AFTER INSERT OR UPDATE ON quiz.answers
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION quiz.check_answer_row();

COMMIT;
