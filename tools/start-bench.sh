#!/usr/bin/env bash
# Start-up: the time from the console's start to its first request on the line, in the
# default configuration (with its journal, which already holds a history) and with
# --no-journal, RUNS times each, taking turns, offscreen, against one simulator. The time
# is read off the simulator's log as each line arrives. Reports every run, the medians and
# their ratio (target: the default at most 1.2 times --no-journal). Writes DIR/report.txt.
#
#   bash tools/start-bench.sh [--runs N] [--out DIR]          (defaults: 9, out/start-bench)
source "$(dirname "$0")/bench-common.sh"
runs=9
out=out/start-bench
bench_options "$0 [--runs N] [--out DIR]" runs out -- "$@"
bench_build ormik-console ormik-sim
bench_out

# Each line of the simulator's log, stamped with the time it arrived (bash's own clock: no
# process per line, so the stamps keep up on a loaded machine).
mkfifo "$work/sim.fifo"
while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done \
  <"$work/sim.fifo" >"$work/stamped.log" &
bench_track $!
bench_start_sim line --log "$work/sim.fifo"

# The console's own files in the work folder: the default journal and no settings.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen

# start_once MODE: seconds from the start to the first request; the console then ends
# cleanly (SIGTERM), as at the end of a shift.
start_once() {
  local args=(--port "$work/line.tty") first="" t0 pid _
  [ "$1" = no-journal ] && args+=(--no-journal)
  sleep 0.5  # the last run's lines are all stamped
  t0=$EPOCHREALTIME
  "$console_bin" "${args[@]}" >/dev/null 2>>"$work/console.log" &
  pid=$!
  for _ in $(seq 500); do
    first=$(awk -v t0="$t0" '$1 >= t0 && / -> / {print $1; exit}' "$work/stamped.log")
    [ -n "$first" ] && break
    sleep 0.02
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$first" ] || { echo "start-bench.sh: no request within 10 s" >&2; exit 1; }
  awk -v a="$first" -v b="$t0" 'BEGIN {printf "%.3f\n", a - b}'
}

# A first run of each makes the journal, its history and the caches warm; not counted.
start_once default >/dev/null
start_once no-journal >/dev/null
: >"$work/default.txt"
: >"$work/no-journal.txt"
for _ in $(seq "$runs"); do
  start_once default >>"$work/default.txt"
  start_once no-journal >>"$work/no-journal.txt"
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
{
  echo "Start to the first request on the line, offscreen, $runs runs each, taking turns"
  echo
  echo "| configuration | median (s) | runs (s) |"
  echo "|---|---|---|"
  echo "| default (journal) | $(median "$work/default.txt") | $(tr '\n' ' ' <"$work/default.txt")|"
  echo "| --no-journal | $(median "$work/no-journal.txt") | $(tr '\n' ' ' <"$work/no-journal.txt")|"
  awk -v d="$(median "$work/default.txt")" -v n="$(median "$work/no-journal.txt")" \
    'BEGIN {printf "\nratio of the medians: %.2f (target: at most 1.20)\n", d / n}'
} | tee "$out/report.txt"
