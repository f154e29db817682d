#!/usr/bin/env bash
# Benchmarks of the plant database, against a PostgreSQL server made and started here (on
# 127.0.0.1 at a free port, fsync on as on a plant's server; run as root, the server runs as
# nobody):
#   1. the ingest rate: --consoles simulated consoles (default 50) replicate at once, each
#      --records chained batch records (default 4000), through the console's own replication;
#   2. a console's CPU with replication on against the same console without it, each on a
#      simulator of its own dosing quick batches with an alarm reply every 2 s, taking turns
#      A B A B for --rounds rounds of --seconds (defaults 4 and 30); /usr/bin/time reads each
#      whole process's user and system time. Target: on / off at most 1.1 (the median).
#
#   bash tools/plantdb-bench.sh [--consoles N] [--records N] [--seconds N] [--rounds N] [--out DIR]
source "$(dirname "$0")/bench-common.sh"
consoles=50
records=4000
seconds=30
rounds=4
out=out/plantdb-bench
bench_options "$0 [--consoles N] [--records N] [--seconds N] [--rounds N] [--out DIR]" \
  consoles records seconds rounds out -- "$@"
source tools/deps.sh
ormik_install_missing "${ormik_test_packages[@]}"
bench_build ormik-console ormik-sim ormik-plantdb ormik_plant_ingest_bench
bench_out

bench_start_postgres -c max_connections=200
bench_on_exit() { bench_stop_postgres; }
port=$pg_port
"${psql_super[@]}" -c "CREATE DATABASE plant" postgres
url="postgresql://postgres@127.0.0.1:$port/plant"

echo "== ingest: $consoles consoles at once =="
ingest=$("$root/$build/bench/ormik_plant_ingest_bench" --plant-db "$url" --consoles "$consoles" \
  --records "$records")
echo "$ingest"

echo "== a console's CPU, replication on and off, $rounds rounds of $seconds s =="
bench_dosing_sims on off
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
run_side() {  # run_side on|off: one run, its user + system seconds
  local side=$1 extra=()
  [ "$side" = on ] && extra=(--plant-db "$url")
  /usr/bin/time -f "%U %S" -o "$work/time-$side" timeout -s TERM "$seconds" \
    "$console_bin" --port "$work/tty-$side.tty" --journal "$work/$side.sqlite" \
    --mqtt-name "bench-$side" "${extra[@]}" >/dev/null 2>>"$work/console-$side.log" || true
  # The last line: before it, time says the exit status timeout gave.
  awk 'END {printf "%.3f\n", $1 + $2}' "$work/time-$side"
}
ratios=()
rows=""
for round in $(seq "$rounds"); do
  bench_alive
  a=$(run_side on)
  b=$(run_side off)
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
  ratios+=("$ratio")
  rows+="| $round | $a | $b | $ratio |"$'\n'
  echo "round $round: on $a s, off $b s, ratio $ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{v[NR] = $1} END {
  print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
replicated=$(psql -X -At -h 127.0.0.1 -p "$port" -U postgres -d plant -c \
  "SELECT count(*) FROM ormik.records WHERE scale = 'bench-on'")

{
  echo "Plant database benchmarks ($(date -u +%Y-%m-%d), $(nproc) cores)"
  echo
  echo "Ingest into one PostgreSQL (fsync on): $ingest"
  echo
  echo "A console's CPU over $seconds s runs, replication on (A) and off (B), taking turns:"
  echo
  echo "| round | on, CPU s | off, CPU s | on / off |"
  echo "|---|---|---|---|"
  printf '%s' "$rows"
  echo
  echo "Median on / off: $median (target <= 1.10); records replicated by the console: $replicated"
} | tee "$out/report.txt"
