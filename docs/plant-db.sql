-- The plant database: schema `ormik`, every scale's journal record for record, and the views
-- the plant's reports read. Version 1.
--
-- The consoles make it themselves when it is missing and their role may (see the README,
-- "Завод: база и обзор"); a DBA may run this file instead, as the schema's owner:
--   psql -v ON_ERROR_STOP=1 -1 -f docs/plant-db.sql plant
-- Every statement may run again: it makes only what is missing and replaces the functions
-- and views with these. The database's encoding is UTF8.

-- Made here only when missing: CREATE SCHEMA IF NOT EXISTS still asks for the right to
-- create schemas in the database, which a console's role need not have.
DO $$
BEGIN
  IF to_regnamespace('ormik') IS NULL THEN
    CREATE SCHEMA ormik;
  END IF;
END
$$;

-- The schema's version: a console brings an older one up and leaves a newer one as it is.
CREATE TABLE IF NOT EXISTS ormik.meta (
  key text PRIMARY KEY,
  value text NOT NULL
);

-- A journal's field as the journal reads it (journal/JournalRecord.h): a number, a whole
-- number (a real one cut toward zero), a text, a flag (false unless true); NULL where the
-- field is missing or of another type, so that no odd record can stop a query.
CREATE OR REPLACE FUNCTION ormik.json_number(v jsonb) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN jsonb_typeof(v) = 'number' THEN v::numeric END $$;

CREATE OR REPLACE FUNCTION ormik.json_int(v jsonb) RETURNS bigint
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN jsonb_typeof(v) = 'number' AND abs(v::numeric) < 9e18
                    THEN trunc(v::numeric)::bigint END $$;

CREATE OR REPLACE FUNCTION ormik.json_text(v jsonb) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN jsonb_typeof(v) = 'string' THEN v #>> '{}' END $$;

CREATE OR REPLACE FUNCTION ormik.json_flag(v jsonb) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT coalesce(jsonb_typeof(v) = 'boolean' AND v::boolean, false) $$;

-- A time inside fields ("2026-12-15T08:00:05.100+03:00", "Z" for UTC); NULL for any other
-- text.
CREATE OR REPLACE FUNCTION ormik.json_time(v jsonb) RETURNS timestamptz
  LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$
BEGIN
  IF jsonb_typeof(v) IS DISTINCT FROM 'string'
     OR (v #>> '{}') !~ '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3})?(Z|[+-]\d\d:\d\d)$' THEN
    RETURN NULL;
  END IF;
  RETURN (v #>> '{}')::timestamptz;
EXCEPTION WHEN others THEN
  RETURN NULL;
END
$$;

-- The journal keeps a record's time as milliseconds since 1970 (UTC); `at` holds it exactly.
CREATE OR REPLACE FUNCTION ormik.ms_time(utc_ms bigint) RETURNS timestamptz
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT timestamptz 'epoch' + utc_ms * interval '1 millisecond' $$;

CREATE OR REPLACE FUNCTION ormik.utc_ms(at timestamptz) RETURNS bigint
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT floor(extract(epoch FROM at) * 1000)::bigint $$;

-- A record's link in its journal's hash chain: SHA-256 in 64 lowercase hex digits over
--   previous-hash LF seq LF utc_ms LF utc_offset_s LF kind LF fields
-- where previous-hash is the hash stored in the record before (64 zeros for the chain's
-- first record, or after a record without one) and fields the journal's text as stored.
CREATE OR REPLACE FUNCTION ormik.chain_hash(previous text, seq bigint, at timestamptz,
                                            utc_offset_s integer, kind text, fields text)
  RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT encode(sha256(convert_to(
           coalesce(previous, repeat('0', 64)) || E'\n' || seq::text || E'\n' || ormik.utc_ms(at)::text ||
           E'\n' || utc_offset_s::text || E'\n' || kind || E'\n' || fields, 'UTF8')), 'hex') $$;

-- Every record of every scale's journal, once. A record is named across the plant by
-- (stream, seq): the stream is its journal file's random id, seq its number in that file.
-- fields is the journal's text byte for byte, so that the chain can be recomputed here;
-- data is the same as jsonb, for queries (NULL for a text jsonb does not take). scale is
-- the scale's name as on the broker's topics, host the PC that sent the record.
CREATE TABLE IF NOT EXISTS ormik.records (
  stream text NOT NULL,
  seq bigint NOT NULL,
  at timestamptz NOT NULL,
  utc_offset_s integer NOT NULL,
  kind text NOT NULL,
  fields text NOT NULL,
  data jsonb,
  hash text,
  scale text NOT NULL,
  host text NOT NULL,
  PRIMARY KEY (stream, seq)
);
-- The reports read by time, by scale and time, by kind and time; the alarm episodes pair an
-- end with the beginning it names.
CREATE INDEX IF NOT EXISTS records_at ON ormik.records (at);
CREATE INDEX IF NOT EXISTS records_scale_at ON ormik.records (scale, at);
CREATE INDEX IF NOT EXISTS records_kind_at ON ormik.records (kind, at);
CREATE INDEX IF NOT EXISTS records_stream_kind_seq ON ormik.records (stream, kind, seq);
CREATE INDEX IF NOT EXISTS records_alarm_begin_seq
  ON ormik.records (stream, ormik.json_int(data -> 'begin_seq')) WHERE kind = 'alarm';

-- Records are added, never changed: the consoles check what they find against their
-- journals, and a change made here is theirs to find, not to be made silently.
CREATE OR REPLACE FUNCTION ormik.refuse_change() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
BEGIN
  RAISE EXCEPTION 'ormik.records: records are added, never changed or deleted (%, №%)',
    OLD.stream, OLD.seq;
END
$$;
CREATE OR REPLACE TRIGGER records_append_only BEFORE UPDATE OR DELETE ON ormik.records
  FOR EACH ROW EXECUTE FUNCTION ormik.refuse_change();

-- The scales: one row per stream (a scale's journal file), kept by the console that sends it.
-- port is the serial port of the scale; last_seen the console's last word (every page it
-- sends, and once a minute while it has nothing to send); problem what stops its stream
-- (a divergence of journal and database), NULL while it replicates.
CREATE TABLE IF NOT EXISTS ormik.scales (
  stream text PRIMARY KEY,
  scale text NOT NULL,
  host text NOT NULL,
  port text NOT NULL,
  first_seen timestamptz NOT NULL DEFAULT now(),
  last_seen timestamptz NOT NULL DEFAULT now(),
  problem text
);
CREATE INDEX IF NOT EXISTS scales_scale ON ormik.scales (scale);

-- Batches: each `batch` record, with its order, product, lot and verdict when it was dosed
-- for an order. after_gap and unobserved mean what they mean in the journal: the growth may
-- be several batches, counted in the kilograms only. decimals: the places of the
-- controller's sum (3 for records made before they were kept).
CREATE OR REPLACE VIEW ormik.batches AS
SELECT r.stream, r.seq, r.at, r.utc_offset_s, r.scale, r.host,
       ormik.json_number(r.data -> 'net_kg') AS net_kg,
       ormik.json_number(r.data -> 'sum_before_kg') AS sum_before_kg,
       ormik.json_number(r.data -> 'sum_after_kg') AS sum_after_kg,
       ormik.json_number(r.data -> 'total_t') AS total_t,
       ormik.json_number(r.data -> 'dose_kg') AS dose_kg,
       ormik.json_number(r.data -> 'residual_kg') AS residual_kg,
       coalesce(ormik.json_int(r.data -> 'decimals'), 3) AS decimals,
       ormik.json_flag(r.data -> 'after_gap') AS after_gap,
       ormik.json_flag(r.data -> 'unobserved') AS unobserved,
       ormik.json_text(r.data -> 'order') AS order_id,
       ormik.json_text(r.data -> 'product') AS product,
       ormik.json_text(r.data -> 'lot') AS lot,
       ormik.json_int(r.data -> 'order_batch') AS order_batch,
       ormik.json_int(r.data -> 'order_batches') AS order_batches,
       ormik.json_text(r.data -> 'verdict') AS verdict,
       r.hash
FROM ormik.records r
WHERE r.kind = 'batch';

-- Alarm episodes, paired as the journal pairs them (journal/AlarmEpisodes.h): an
-- `alarm_begin` begins one, an `alarm` ends it and names its beginning in begin_seq. An
-- `alarm` written before ends named their beginnings ends the latest beginning of its code
-- in its run (no program_start, and no other beginning or end of the code, between them).
-- A beginning that no end ends stands while its run goes on, and was cut short when the
-- next run started.

-- The beginning an `alarm` record ends: its seq, NULL when it is not among the records.
CREATE OR REPLACE FUNCTION ormik.alarm_begin_of(end_stream text, end_seq bigint, end_data jsonb)
  RETURNS bigint
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
SELECT CASE
  WHEN ormik.json_int(end_data -> 'begin_seq') > 0 THEN
    (SELECT b.seq FROM ormik.records b
     WHERE b.stream = end_stream AND b.seq = ormik.json_int(end_data -> 'begin_seq')
       AND b.seq < end_seq AND b.kind = 'alarm_begin')
  ELSE
    (SELECT b.seq
     FROM (SELECT seq FROM ormik.records
           WHERE stream = end_stream AND kind = 'alarm_begin' AND seq < end_seq
             AND ormik.json_int(data -> 'code') IS NOT DISTINCT FROM
                 ormik.json_int(end_data -> 'code')
           ORDER BY seq DESC LIMIT 1) b
     WHERE NOT EXISTS (
       SELECT 1 FROM ormik.records x
       WHERE x.stream = end_stream AND x.seq > b.seq AND x.seq < end_seq
         AND (x.kind = 'program_start'
              OR (x.kind = 'alarm' AND ormik.json_int(x.data -> 'code') IS NOT DISTINCT FROM
                                       ormik.json_int(end_data -> 'code')))))
END
$$;

-- The `alarm` record that ends a beginning: its seq, NULL while none does.
CREATE OR REPLACE FUNCTION ormik.alarm_end_of(begin_stream text, begin_seq bigint,
                                              begin_data jsonb)
  RETURNS bigint
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
SELECT coalesce(
  (SELECT e.seq FROM ormik.records e
   WHERE e.kind = 'alarm' AND e.stream = begin_stream
     AND ormik.json_int(e.data -> 'begin_seq') = begin_seq AND e.seq > begin_seq
   ORDER BY e.seq LIMIT 1),
  (SELECT e.seq
   FROM (SELECT seq, data FROM ormik.records
         WHERE stream = begin_stream AND kind = 'alarm' AND seq > begin_seq
           AND ormik.json_int(data -> 'code') IS NOT DISTINCT FROM
               ormik.json_int(begin_data -> 'code')
         ORDER BY seq LIMIT 1) e
   WHERE NOT coalesce(ormik.json_int(e.data -> 'begin_seq') > 0, false)
     AND NOT EXISTS (
       SELECT 1 FROM ormik.records x
       WHERE x.stream = begin_stream AND x.seq > begin_seq AND x.seq < e.seq
         AND (x.kind = 'program_start'
              OR (x.kind = 'alarm_begin' AND ormik.json_int(x.data -> 'code') IS NOT DISTINCT FROM
                                             ormik.json_int(begin_data -> 'code'))))))
$$;

-- state: ended (its `alarm` is stored: end_at, duration_s, count and ended_by as recorded),
-- standing (not ended, and no run has started since: end_at NULL), cut_short (not ended:
-- its run ended first, end_at is the next run's start). begin_seq is NULL for an end whose
-- beginning is not among the records (begun when the end says).
CREATE OR REPLACE VIEW ormik.alarm_episodes AS
SELECT e.stream, e.scale, e.host, 'ended'::text AS state,
       b.seq AS begin_seq, e.seq AS end_seq,
       ormik.json_int(e.data -> 'code') AS code,
       coalesce(nullif(ormik.json_text(b.data -> 'text'), ''),
                ormik.json_text(e.data -> 'text')) AS text,
       coalesce(nullif(ormik.json_text(b.data -> 'cause'), ''),
                ormik.json_text(e.data -> 'cause')) AS cause,
       coalesce(b.at, ormik.json_time(e.data -> 'begin'),
                coalesce(ormik.json_time(e.data -> 'end'), e.at) -
                  make_interval(secs => coalesce(ormik.json_number(e.data -> 'duration_s'), 0)))
         AS begin_at,
       coalesce(ormik.json_time(e.data -> 'end'), e.at) AS end_at,
       coalesce(ormik.json_number(e.data -> 'duration_s'), 0) AS duration_s,
       coalesce(ormik.json_int(e.data -> 'count'), 0) AS count,
       ormik.json_text(e.data -> 'ended_by') AS ended_by
FROM ormik.records e
LEFT JOIN ormik.records b
  ON b.stream = e.stream AND b.seq = ormik.alarm_begin_of(e.stream, e.seq, e.data)
WHERE e.kind = 'alarm'
UNION ALL
SELECT b.stream, b.scale, b.host,
       CASE WHEN s.at IS NULL THEN 'standing' ELSE 'cut_short' END,
       b.seq, NULL,
       ormik.json_int(b.data -> 'code'),
       ormik.json_text(b.data -> 'text'),
       ormik.json_text(b.data -> 'cause'),
       b.at, s.at, NULL, 0, NULL
FROM ormik.records b
LEFT JOIN LATERAL (
  SELECT p.at FROM ormik.records p
  WHERE p.stream = b.stream AND p.kind = 'program_start' AND p.seq > b.seq
  ORDER BY p.seq LIMIT 1) s ON true
WHERE b.kind = 'alarm_begin' AND ormik.alarm_end_of(b.stream, b.seq, b.data) IS NULL;

-- The hash chain recomputed here, a row per record: step is 1 unless records before it are
-- missing (NULL for a stream's first row here), intact whether its hash is that of its
-- contents over the hash of the row before. A record kept from before its journal's chain
-- has no hash (intact NULL).
--   SELECT * FROM ormik.chain_check WHERE stream = '…' AND NOT (intact AND step = 1);
CREATE OR REPLACE VIEW ormik.chain_check AS
SELECT stream, seq, hash,
       seq - lag(seq) OVER w AS step,
       CASE WHEN hash IS NOT NULL THEN
         hash = ormik.chain_hash(lag(hash) OVER w, seq, at, utc_offset_s, kind, fields)
       END AS intact
FROM ormik.records
WINDOW w AS (PARTITION BY stream ORDER BY seq);

INSERT INTO ormik.meta (key, value) VALUES ('schema_version', '1')
  ON CONFLICT (key) DO UPDATE SET value = excluded.value
  WHERE ormik.meta.value::integer < excluded.value::integer;
