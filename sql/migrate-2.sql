-- SPDX-License-Identifier: GPL-3.0-or-later
-- Brings a results database made by schema.sql version 1 to version 2: each attempt records
-- which test it was (the SHA-256 of the whole questions file). Attempts already there keep no
-- such value; the report shows them as a test of their own. Run once, as the database's owner,
-- before the quiz computers get the new program (they send the new column):
--     psql -d quiz -f migrate-2.sql

BEGIN;

DO $$
BEGIN
    IF (SELECT version FROM quiz.schema_version) <> 1 THEN
        RAISE EXCEPTION 'quiz.schema_version is not 1: nothing to do here';
    END IF;
END
$$;

ALTER TABLE quiz.attempts ADD COLUMN test_sha256 text CHECK (test_sha256 ~ '^[0-9a-f]{64}$');
GRANT INSERT (test_sha256) ON quiz.attempts TO quiz_pupil;
UPDATE quiz.schema_version SET version = 2;

COMMIT;
