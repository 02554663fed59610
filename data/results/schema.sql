-- The class's results on a PostgreSQL server. Run once by an administrator,
-- in the database that class.json names:
--     zorvo-book results-init postgresql://ADMIN@HOST:PORT/DBNAME --book BOOKDIR
-- or  psql -d DBNAME -f schema.sql  (and register each book with results-init)
-- Running it again changes nothing that is there, and brings the tables of
-- an earlier version up to date.
--
-- Three roles without login come with it; give them to login roles:
--   zorvo_submit  the readers: may call zorvo.submit_run and nothing else
--   zorvo_taker   a pupil's own login (zorvo-book results-add-takers): a
--                 reader that may submit only runs taken under its own name
--   zorvo_review  the teacher: may read everything
--     CREATE ROLE class7 LOGIN PASSWORD '...' IN ROLE zorvo_submit;
--     CREATE ROLE teacher LOGIN PASSWORD '...' IN ROLE zorvo_review;
--
-- The server is the judge of what it stores: a run goes in only through
-- zorvo.submit_run, which checks it whole, with its answers, against the
-- books the teacher registered, and sets the time it was received itself.

SET client_min_messages = warning;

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

DO $$
BEGIN
    CREATE ROLE zorvo_taker NOLOGIN IN ROLE zorvo_submit;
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
-- The login that sent the run, as the server knew it.
ALTER TABLE zorvo.runs ADD COLUMN IF NOT EXISTS login text NOT NULL DEFAULT '';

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

-- The books the class uses: each version by the hash of its test package,
-- with the number of questions of each test (zorvo-book results-init --book).
CREATE TABLE IF NOT EXISTS zorvo.books (
    book_name       text NOT NULL,
    package_hash    text NOT NULL,
    question_counts integer[] NOT NULL,
    registered_at   timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (book_name, package_hash)
);

CREATE INDEX IF NOT EXISTS runs_by_book ON zorvo.runs (book_name, test_number);

-- A field of a run: present, of its type and within its bounds; else the
-- run is refused with the field's name.
CREATE OR REPLACE FUNCTION zorvo.run_text(run jsonb, field text, longest integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
BEGIN
    IF jsonb_typeof(run -> field) IS DISTINCT FROM 'string' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = format('%s must be text', field);
    END IF;
    IF length(run ->> field) > longest THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = format('%s is longer than %s characters', field, longest);
    END IF;
    RETURN run ->> field;
END
$fn$;

CREATE OR REPLACE FUNCTION zorvo.run_integer(run jsonb, field text, lowest integer, highest integer) RETURNS integer
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $fn$
DECLARE
    value numeric;
BEGIN
    IF jsonb_typeof(run -> field) IS DISTINCT FROM 'number' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = format('%s must be a number', field);
    END IF;
    value := (run ->> field)::numeric;
    IF value <> trunc(value) OR value < lowest OR value > highest THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001',
            MESSAGE = format('%s must be a whole number from %s to %s', field, lowest, highest);
    END IF;
    RETURN value::integer;
END
$fn$;

-- The one way a run comes in: the whole run with its answers as the JSON
-- record the reader keeps (runToJson), checked before anything is stored.
-- A run whose id is there already changes nothing, and the answer is the
-- same as for a new one, so a caller learns nothing of other runs.
CREATE OR REPLACE FUNCTION zorvo.submit_run(run text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $fn$
<<submitted>>
DECLARE
    r jsonb;
    id uuid;
    book_name text;
    book_hash text;
    test_number integer;
    test_name text;
    taker text;
    machine text;
    started timestamptz;
    ended timestamptz;
    time_mode integer;
    ending text;
    total integer;
    maximum integer;
    percent integer;
    counts integer[];
    first_registered timestamptz;
    a jsonb;
    place integer := 0;
    answer text;
    answer_key text;
    score integer;
    right_answers integer := 0;
    expected integer;
    rest integer;
    added integer;
BEGIN
    IF run IS NULL OR octet_length(run) > 4000000 THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run is larger than any run can be';
    END IF;
    BEGIN
        r := run::jsonb;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run is not a JSON record';
    END;
    IF jsonb_typeof(r) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run is not a JSON record';
    END IF;

    IF zorvo.run_text(r, 'runId', 36) !~ '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'runId must be a UUID';
    END IF;
    id := (r ->> 'runId')::uuid;
    book_name := zorvo.run_text(r, 'bookName', 255);
    book_hash := zorvo.run_text(r, 'bookHash', 64);
    test_number := zorvo.run_integer(r, 'testNumber', 0, 1000000);
    test_name := zorvo.run_text(r, 'testName', 255);
    taker := zorvo.run_text(r, 'taker', 100);
    machine := zorvo.run_text(r, 'machine', 255);
    time_mode := zorvo.run_integer(r, 'timeMode', 0, 2);
    ending := zorvo.run_text(r, 'ending', 20);
    total := zorvo.run_integer(r, 'total', -2147483648, 2147483647);
    maximum := zorvo.run_integer(r, 'maximum', -2147483648, 2147483647);
    percent := zorvo.run_integer(r, 'percent', -2147483648, 2147483647);
    IF ending NOT IN ('finished', 'closed', 'timed out') THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'ending must be finished, closed or timed out';
    END IF;
    BEGIN
        started := zorvo.run_text(r, 'started', 40)::timestamptz;
        ended := zorvo.run_text(r, 'ended', 40)::timestamptz;
    EXCEPTION WHEN data_exception THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'started and ended must be times';
    END;

    SELECT b.question_counts INTO counts FROM zorvo.books b
        WHERE b.book_name = submitted.book_name AND b.package_hash = submitted.book_hash;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001',
            MESSAGE = 'the book is not one the class uses (zorvo-book results-init --book registers it)';
    END IF;
    SELECT min(b.registered_at) INTO first_registered FROM zorvo.books b WHERE b.book_name = submitted.book_name;
    IF test_number >= coalesce(array_length(counts, 1), 0) THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the book has no such test';
    END IF;
    IF ended > now() + interval '1 hour' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run ends later than now';
    END IF;
    IF ended < first_registered THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run ends before the book was registered';
    END IF;
    IF started > ended OR ended - started > interval '7 days' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run starts after it ends, or lasts for days';
    END IF;
    IF pg_has_role(session_user, 'zorvo_taker', 'MEMBER') AND taker IS DISTINCT FROM session_user::text THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the taker is not the one logged in';
    END IF;

    IF jsonb_typeof(r -> 'answers') IS DISTINCT FROM 'array' THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'answers must be a list';
    END IF;
    IF jsonb_array_length(r -> 'answers') <> counts[test_number + 1] OR maximum <> counts[test_number + 1] THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the run does not have the questions of its test';
    END IF;
    FOR a IN SELECT value FROM jsonb_array_elements(r -> 'answers') LOOP
        IF jsonb_typeof(a) IS DISTINCT FROM 'object' THEN
            RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'an answer is not a JSON record';
        END IF;
        IF zorvo.run_integer(a, 'position', 0, 1000000) <> place THEN
            RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the answers are not in the order of their positions';
        END IF;
        PERFORM zorvo.run_integer(a, 'question', 0, counts[test_number + 1] - 1);
        PERFORM zorvo.run_text(a, 'questionName', 255);
        answer := zorvo.run_text(a, 'answer', 10000);
        answer_key := zorvo.run_text(a, 'key', 10000);
        score := zorvo.run_integer(a, 'score', 0, 1);
        IF answer !~ '^[01]*$' OR answer_key !~ '^[01]*$' OR length(answer) <> length(answer_key) THEN
            RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'an answer and its key must be choices of the same question';
        END IF;
        -- Right only when every choice is as designed; a question left
        -- when the run ended early counts as wrong whatever it shows.
        IF (answer <> answer_key AND score = 1)
           OR (ending = 'finished' AND answer <> '' AND (answer = answer_key) <> (score = 1)) THEN
            RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = format('the score of position %s is not its answer''s', place);
        END IF;
        right_answers := right_answers + score;
        place := place + 1;
    END LOOP;
    IF total <> right_answers THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the total is not the sum of the scores';
    END IF;
    -- The percentage by the run's own rule: halves to even, 100 without questions.
    IF maximum = 0 THEN
        expected := 100;
    ELSE
        expected := (100 * total) / maximum;
        rest := (100 * total) % maximum;
        IF 2 * rest > maximum OR (2 * rest = maximum AND expected % 2 = 1) THEN
            expected := expected + 1;
        END IF;
    END IF;
    IF percent <> expected THEN
        RAISE EXCEPTION USING ERRCODE = 'ZR001', MESSAGE = 'the percentage is not the share of the total';
    END IF;

    INSERT INTO zorvo.runs (run_id, book_name, book_hash, test_number, test_name, taker, machine, started_at,
                            ended_at, time_mode, ending, total, maximum, percent, login, received_at)
        VALUES (id, book_name, book_hash, test_number, test_name, taker, machine, started, ended, time_mode, ending,
                total, maximum, percent, session_user, now())
        ON CONFLICT (run_id) DO NOTHING;
    GET DIAGNOSTICS added = ROW_COUNT;
    IF added = 1 THEN
        INSERT INTO zorvo.answers (run_id, position, question, question_name, answer, answer_key, score)
            SELECT id, x.position, x.question, x."questionName", x.answer, x.key, x.score
            FROM jsonb_to_recordset(r -> 'answers')
                AS x(position integer, question integer, "questionName" text, answer text, key text, score integer);
    END IF;
END
$fn$;

REVOKE ALL ON SCHEMA zorvo FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA zorvo FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA zorvo FROM PUBLIC;
REVOKE ALL ON zorvo.runs, zorvo.answers, zorvo.books FROM zorvo_submit, zorvo_taker;

GRANT USAGE ON SCHEMA zorvo TO zorvo_submit, zorvo_review;
GRANT EXECUTE ON FUNCTION zorvo.submit_run(text) TO zorvo_submit;
GRANT SELECT ON zorvo.runs, zorvo.answers, zorvo.books TO zorvo_review;
