-- SPDX-License-Identifier: GPL-3.0-or-later
-- The roles of the results database. Run after schema.sql, in the same database, as a
-- superuser or a role with CREATEROLE:
--   quiz_judge    what the checking service (quiz-judge) of each computer room logs in as: may
--                 add attempts with the test's fingerprint, and nothing else. Its attempts are
--                 the checked ones: the judge alone read the test and judged the answers;
--   quiz_pupil    what quiz computers without a judge log in as: may add attempts, and nothing
--                 else; it cannot read, change or delete anyone's results, its own included.
--                 The listings mark its attempts «не проверено» where judges record;
--   quiz_teacher  may read every attempt.
-- Both are groups without login. Give each a login role, with its password in a libpq
-- password file (~/.pgpass, mode 0600) on the computers that use it, never in the quiz's
-- settings, for example:
--     CREATE ROLE room12 LOGIN PASSWORD '...' IN ROLE quiz_judge;   -- /etc/velt/judge.pgpass
--     CREATE ROLE room12 LOGIN PASSWORD '...' IN ROLE quiz_pupil;
--     CREATE ROLE ivanova LOGIN IN ROLE quiz_teacher;   -- with peer or Kerberos authentication

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_pupil') THEN
        CREATE ROLE quiz_pupil NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_judge') THEN
        CREATE ROLE quiz_judge NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quiz_teacher') THEN
        CREATE ROLE quiz_teacher NOLOGIN;
    END IF;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA quiz FROM PUBLIC;
GRANT USAGE ON SCHEMA quiz TO quiz_pupil, quiz_judge, quiz_teacher;

-- INSERT ... ON CONFLICT DO NOTHING, which the quiz sends so that a repeated attempt is kept
-- once, needs the INSERT right alone. The server's own columns are left out.
GRANT INSERT (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder,
              fingerprint, asked, right_count, mark, finished, test_sha256, exam_options, ended_by_time)
    ON quiz.attempts TO quiz_pupil;
GRANT INSERT ON quiz.answers TO quiz_pupil;
GRANT INSERT (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder,
              fingerprint, test_sha256, asked, right_count, mark, finished, exam_options, ended_by_time)
    ON quiz.attempts TO quiz_judge;
GRANT INSERT ON quiz.answers TO quiz_judge;
REVOKE ALL ON FUNCTION quiz.check_attempt(uuid) FROM PUBLIC;

GRANT SELECT ON quiz.attempts, quiz.answers, quiz.schema_version TO quiz_teacher;

COMMIT;
