-- SPDX-License-Identifier: GPL-3.0-or-later
-- Brings a results database at version 2 to version 3: the server trusts only attempts whose
-- totals and mark agree with their answer rows, with plausible times (checked for new rows; rows
-- already there are left as they are), and the checking services' role quiz_judge. A database
-- made by the first release gets the length checks it lacks as well.
-- Run once, as the database's owner and a role that may create roles:
--     psql -d quiz -f migrate-3.sql

BEGIN;

DO $$
BEGIN
    IF (SELECT version FROM quiz.schema_version) <> 2 THEN
        RAISE EXCEPTION 'quiz.schema_version is not 2: nothing to do here';
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_judge') THEN
        CREATE ROLE quiz_judge NOLOGIN;
    END IF;
END
$$;

ALTER TABLE quiz.attempts
    ADD CHECK (started_at >= '2000-01-01') NOT VALID,
    ADD CHECK (ended_at - started_at <= interval '7 days') NOT VALID,
    ADD CHECK (ended_at <= received_at + interval '1 day') NOT VALID;

-- The lengths the program cuts texts to, and no more questions than the quiz counts, as
-- schema.sql has them since version 1 of some databases: one that has a check already keeps it.
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT * FROM (VALUES
        ('attempts', 'attempts_login_check', 'length(login) <= 256'),
        ('attempts', 'attempts_full_name_check', 'length(full_name) <= 256'),
        ('attempts', 'attempts_host_check', 'length(host) <= 256'),
        ('attempts', 'attempts_pupil_name_check', 'length(pupil_name) <= 256'),
        ('attempts', 'attempts_pupil_class_check', 'length(pupil_class) <= 256'),
        ('attempts', 'attempts_questions_folder_check', 'length(questions_folder) <= 4096'),
        ('attempts', 'attempts_fingerprint_check', 'length(fingerprint) <= 64'),
        ('answers', 'answers_record_hash_check', 'length(record_hash) <= 64'),
        ('answers', 'answers_first_line_check', 'length(first_line) <= 256')) AS v (tab, name, test)
    LOOP
        IF NOT EXISTS (SELECT FROM pg_constraint
                       WHERE conname = c.name AND conrelid = format('quiz.%I', c.tab)::regclass) THEN
            EXECUTE format('ALTER TABLE quiz.%I ADD CONSTRAINT %I CHECK (%s) NOT VALID', c.tab, c.name, c.test);
        END IF;
    END LOOP;
END
$$;
ALTER TABLE quiz.answers DROP CONSTRAINT answers_seq_check,
    ADD CONSTRAINT answers_seq_check CHECK (seq BETWEEN 1 AND 65535) NOT VALID;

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

GRANT USAGE ON SCHEMA quiz TO quiz_judge;
GRANT INSERT (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder,
              fingerprint, test_sha256, asked, right_count, mark, finished)
    ON quiz.attempts TO quiz_judge;
GRANT INSERT ON quiz.answers TO quiz_judge;
REVOKE ALL ON FUNCTION quiz.check_attempt(uuid) FROM PUBLIC;
UPDATE quiz.schema_version SET version = 3;

COMMIT;
