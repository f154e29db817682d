#!/usr/bin/env bash
# Benchmark: long work beside the poll. The whole console, offscreen, polls a prompt simulator
# with a journal of three years (more than 700 000 records, made once in the temporary
# folder) and, as an operator would from the window, exports every batch from the Партии tab
# and builds the oldest shift's report, both at once (bench/LongWorkBench.cpp). Every request
# the simulator answers is timed as it arrives. Then the oldest shift's report from the
# command line, for its peak memory.
#
#   bash tools/long-work-bench.sh [--out DIR]          (default: out/long-work)
#
# Targets, over the time the export and the report run: 10.00 requests a second, no gap
# between two requests over 150 ms; the report's peak resident memory under 60 MB.
# Writes DIR/report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=out/long-work
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--out DIR]" >&2; exit 2 ;;
  esac
done

source tools/deps.sh
ormik_proof_build ormik-console ormik-sim ormik_long_work_bench
mkdir -p "$out"
out=$(cd "$out" && pwd)

journal=${TMPDIR:-/tmp}/ormik-long-work-bench.sqlite
[ -e "$journal" ] || "$root/$build/bench/ormik_long_work_bench" --make-journal "$journal"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Each request the simulator answers, with the moment its line came (bash's own clock: no
# process per line).
"$root/$build/sim/ormik-sim" --link "$work/line.tty" --verbose </dev/null >/dev/null \
  2> >(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done \
    >"$work/sim.log") &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/line.tty" ] && break; sleep 0.1; done
[ -e "$work/line.tty" ] || { echo "long-work-bench.sh: no simulator line" >&2; exit 1; }

cp "$journal" "$work/journal.sqlite"
QT_QPA_PLATFORM=offscreen "$root/$build/bench/ormik_long_work_bench" --port "$work/line.tty" \
  --journal "$work/journal.sqlite" --out "$work" >"$work/bench.txt" 2>"$work/bench.log"

start=$(awk '$1 == "start" {print $2}' "$work/bench.txt")
exported=$(awk '$1 == "export" {print $2}' "$work/bench.txt")
reported=$(awk '$1 == "report" {print $2}' "$work/bench.txt")
rows=$(awk '$1 == "export" {print $3}' "$work/bench.txt")
[ -n "$start" ] && [ -n "$exported" ] && [ -n "$reported" ] \
  || { echo "long-work-bench.sh: the long work did not finish" >&2; cat "$work/bench.txt" "$work/bench.log" >&2; exit 1; }

# The oldest shift's report from the command line: its peak resident memory.
first_day=$(date -d "today - 1095 days" +%F)  # the journal's first whole day
peak_kb=$(/usr/bin/env time -f '%M' "$root/$build/app/ormik-console" --report \
  --journal "$work/journal.sqlite" --from "$first_day 08:00" --to "$first_day 20:00" \
  --out "$work/cli.pdf" 2>&1 >/dev/null | tail -n 1)
records=$(sqlite3 "$work/journal.sqlite" 'SELECT count(*) FROM records' 2>/dev/null || echo "?")

{
  awk -v s="$start" -v e="$exported" -v r="$reported" -v rows="$rows" -v peak="$peak_kb" \
    -v records="$records" '
    / -> / {
      t = $1
      if (t < s || t > (e > r ? e : r)) next
      if (last != "" && t - last > gap) gap = t - last
      last = t; n++
    }
    END {
      end = (e > r ? e : r)
      printf "Long work beside the poll: %s records over three years, offscreen\n\n", records
      printf "| %-46s | %10s | %10s |\n", "measure", "value", "target"
      printf "|%s|%s|%s|\n", "------------------------------------------------", "------------", "------------"
      printf "| %-46s | %10.2f | %10s |\n", "export of every batch (" rows " rows), s", e - s, "-"
      printf "| %-46s | %10.2f | %10s |\n", "oldest shift report (PDF), s", r - s, "-"
      printf "| %-46s | %10.2f | %10s |\n", "requests per second meanwhile", n / (end - s), ">= 10.00"
      printf "| %-46s | %10.0f | %10s |\n", "longest gap between two requests, ms", gap * 1000, "<= 150"
      printf "| %-46s | %10.1f | %10s |\n", "report from the command line, peak RSS, MB", peak / 1024, "< 60"
    }' "$work/sim.log"
} | tee "$out/report.txt"
