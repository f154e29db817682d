#!/usr/bin/env bash
# The plant report over a plant's year, against a PostgreSQL server made and started here
# (127.0.0.1, a free port, the server's default settings; run as root, it runs as nobody):
# --scales consoles' journals (default 20) of --records records in all (default 2 000 000)
# over 365 days of 2026, chained as consoles write them, loaded into ormik.records; then
# `ormik-plant --report` over the whole year to PDF and CSV, --runs times (default 3), each
# whole process measured by /usr/bin/time -v. Targets: under 10 s and under 200 MB of peak
# resident memory. --cpus N keeps the server and the report on the first N processors (a
# plant's small server; default: all of them).
#
#   bash tools/plant-report-bench.sh [--scales N] [--records N] [--runs N] [--cpus N] [--out DIR]
source "$(dirname "$0")/bench-common.sh"
scales=20
records=2000000
runs=3
cpus=$(nproc)
out=out/plant-report-bench
bench_options "$0 [--scales N] [--records N] [--runs N] [--cpus N] [--out DIR]" \
  scales records runs cpus out -- "$@"
source tools/deps.sh
ormik_install_missing "${ormik_test_packages[@]}"
bench_build ormik-plant ormik_plant_report_data
bench_out

bench_start_postgres
bench_on_exit() { bench_stop_postgres; }
# The server's processes, and those it starts later, on the processors given.
pinned=(taskset -c "0-$((cpus - 1))")
taskset -a -p -c "0-$((cpus - 1))" "$(head -1 "$work/pg/data/postmaster.pid")" >/dev/null
"${psql_super[@]}" -c "CREATE DATABASE plant ENCODING 'UTF8' TEMPLATE template0" postgres
"${psql_super[@]}" -d plant -f docs/plant-db.sql >/dev/null

echo "== loading $records records of $scales scales =="
load_start=$(date +%s)
"$root/$build/bench/ormik_plant_report_data" --scales "$scales" --records "$records" --days 365 \
  --start-ms 1767214800000 --scales-out "$work/scales.tsv" |
  "${psql_super[@]}" -d plant -c "\\copy ormik.records FROM STDIN"
"${psql_super[@]}" -d plant -c "\\copy ormik.scales (stream, scale, host, port) FROM '$work/scales.tsv'"
"${psql_super[@]}" -d plant -c "VACUUM ANALYZE ormik.records" >/dev/null
load_s=$(($(date +%s) - load_start))
held=$("${psql_super[@]}" -At -d plant -c \
  "SELECT count(*) || ' records, ' || count(*) FILTER (WHERE kind = 'batch') || ' batches, ' ||
          pg_size_pretty(pg_total_relation_size('ormik.records')) FROM ormik.records")
echo "loaded in $load_s s: $held"

export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
url="postgresql://postgres@127.0.0.1:$pg_port/plant"
rows=""
for run in $(seq "$runs"); do
  "${pinned[@]}" /usr/bin/time -v -o "$work/time-$run" "$root/$build/app/ormik-plant" --report \
    --from 2026-01-01 --to 2026-12-31 --pdf "$out/plant-report.pdf" --csv "$out/plant-report.csv" \
    --plant-db "$url" 2>"$work/plant-$run.log" || { cat "$work/plant-$run.log" >&2; exit 1; }
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0;
                          for (i = 1; i <= n; i++) s = s * 60 + p[i]; printf "%.2f", s}' "$work/time-$run")
  cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$work/time-$run")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$work/time-$run")
  rows+="| $run | $elapsed | $cpu | $peak |"$'\n'
  echo "run $run: $elapsed s, CPU $cpu s, peak $peak MB"
done

{
  echo "The plant report over a year ($(date -u +%Y-%m-%d), server and report on $cpus of $(nproc) cores," \
    "PostgreSQL $(psql --version | awk '{print $3}'), its default settings)"
  echo
  echo "Database: $held, loaded in $load_s s."
  echo "ormik-plant --report --from 2026-01-01 --to 2026-12-31 --pdf --csv, the whole process:"
  echo
  echo "| run | elapsed, s | CPU (user + system), s | peak RSS, MB |"
  echo "|---|---|---|---|"
  printf '%s' "$rows"
  echo
  echo "Targets: under 10 s, under 200 MB."
} | tee "$out/report.txt"
