-- The class's results on a PostgreSQL server. Run once by an administrator,
-- in the database that class.json names:
--     zorvo-book results-init postgresql://ADMIN@HOST:PORT/DBNAME
-- or  psql -d DBNAME -f schema.sql
-- Running it again changes nothing that is there.
--
-- Two roles without login come with it; give them to login roles:
--   zorvo_submit  the readers: may add runs and answers, may read or change nothing
--   zorvo_review  the teacher: may read everything
--     CREATE ROLE class7 LOGIN PASSWORD '...' IN ROLE zorvo_submit;
--     CREATE ROLE teacher LOGIN PASSWORD '...' IN ROLE zorvo_review;

DO $$
BEGIN
    CREATE ROLE zorvo_submit NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;

DO $$
BEGIN
    CREATE ROLE zorvo_review NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;

CREATE SCHEMA IF NOT EXISTS zorvo;

-- One row per run; the run id, made by the reader, keeps a run that is sent
-- twice from being counted twice.
CREATE TABLE IF NOT EXISTS zorvo.runs (
    run_id      uuid PRIMARY KEY,
    book_name   text NOT NULL,
    book_hash   text NOT NULL,
    test_number integer NOT NULL,
    test_name   text NOT NULL,
    taker       text NOT NULL,
    machine     text NOT NULL,
    started_at  timestamptz NOT NULL,
    ended_at    timestamptz NOT NULL,
    time_mode   integer NOT NULL,
    ending      text NOT NULL,
    total       integer NOT NULL,
    maximum     integer NOT NULL,
    percent     integer NOT NULL,
    received_at timestamptz NOT NULL DEFAULT now()
);

-- One row per question of a run, in the order the run showed them. The
-- answer and the key hold one character per check box or radio button of
-- the question: 1 checked, 0 not.
CREATE TABLE IF NOT EXISTS zorvo.answers (
    run_id        uuid NOT NULL REFERENCES zorvo.runs (run_id) ON DELETE CASCADE,
    position      integer NOT NULL,
    question      integer NOT NULL,
    question_name text NOT NULL,
    answer        text NOT NULL,
    answer_key    text NOT NULL,
    score         integer NOT NULL,
    PRIMARY KEY (run_id, position)
);

CREATE INDEX IF NOT EXISTS runs_by_book ON zorvo.runs (book_name, test_number);

REVOKE ALL ON SCHEMA zorvo FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA zorvo FROM PUBLIC;

GRANT USAGE ON SCHEMA zorvo TO zorvo_submit, zorvo_review;
GRANT INSERT ON zorvo.runs, zorvo.answers TO zorvo_submit;
GRANT SELECT ON zorvo.runs, zorvo.answers TO zorvo_review;
