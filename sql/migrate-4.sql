-- SPDX-License-Identifier: GPL-3.0-or-later
-- Brings a results database at version 3 to version 4: each attempt records the exam options it
-- ran under and whether its time limit ended it. Attempts already there keep neither (NULL): the
-- listings show them as run under no options, not ended by time. Run once, as the database's
-- owner, before the quiz computers get the new program (they send the new columns):
--     psql -d quiz -f migrate-4.sql

BEGIN;

DO $$
BEGIN
    IF (SELECT version FROM quiz.schema_version) <> 3 THEN
        RAISE EXCEPTION 'quiz.schema_version is not 3: nothing to do here';
    END IF;
END
$$;

ALTER TABLE quiz.attempts
    ADD COLUMN exam_options text CHECK (length(exam_options) <= 256),
    ADD COLUMN ended_by_time boolean;
GRANT INSERT (exam_options, ended_by_time) ON quiz.attempts TO quiz_pupil, quiz_judge;
UPDATE quiz.schema_version SET version = 4;

COMMIT;
