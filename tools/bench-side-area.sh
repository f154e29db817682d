#!/usr/bin/env bash
# Benchmark: what the trend and the journal beside the form cost. Two consoles poll two
# dosing simulators side by side, offscreen, for the same minute, both recording their
# journals: one maximised on a 1280 x 1024 screen, where the side area is shown (the
# trend repainted twice a second, the journal's rows coming in), one maximised on an
# 800 x 800 screen, where it is hidden. Then the trend's redraw benchmark and the journal's
# tabs over a journal of a million records (made once in the temporary folder).
#
#   bash tools/bench-side-area.sh [--seconds N] [--out DIR]    (defaults: 60, out/bench-side)
#
# Target: CPU time with the side area shown at most 1.2 times the same run with it hidden;
# the trend's redraw of eight hours (28 800 samples) in 5 ms or less. Writes DIR/report.txt.
source "$(dirname "$0")/bench-common.sh"
seconds=60
out=out/bench-side
bench_options "$0 [--seconds N] [--out DIR]" seconds out -- "$@"
bench_build ormik-console ormik-sim ormik_trend_bench ormik_journal_view_bench
bench_out

screen() {  # name width height
  printf '{"screens":[{"name":"%s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"dpr":1}]}\n' \
    "$1" "$2" "$3" >"$work/$1.json"
}
screen wide 1280 1024
screen narrow 800 800

start_pair() {  # name: a dosing simulator and a console on it
  local name=$1
  bench_start_sim "$name" --do start
  QT_QPA_PLATFORM="offscreen:configfile=$work/$name.json" \
    "$console_bin" --port "$work/$name.tty" --journal "$work/$name.sqlite" \
    >/dev/null 2>"$work/$name-console.log" &
  bench_track $!
  eval "${name}_pid=$!"
}
start_pair wide
start_pair narrow

# Start-up (fonts, first paint, the journal's first pages) is left out.
sleep 5
w0=$(cpu_ns "$wide_pid")
n0=$(cpu_ns "$narrow_pid")
t0=$(date +%s.%N)
sleep "$seconds"
w1=$(cpu_ns "$wide_pid")
n1=$(cpu_ns "$narrow_pid")
t1=$(date +%s.%N)

"$root/$build/bench/ormik_trend_bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$work/trend.txt" 2>&1
"$root/$build/bench/ormik_journal_view_bench" >"$work/journal.txt" 2>&1

{
  awk -v w="$((w1 - w0))" -v n="$((n1 - n0))" -v t0="$t0" -v t1="$t1" '
    BEGIN {
      wall = t1 - t0
      printf "Side area shown (1280 x 1024) against hidden (800 x 800), side by side, %.0f s\n\n", wall
      printf "| %-30s | %10s | %10s | %8s | %8s |\n", "measure", "shown", "hidden", "ratio", "target"
      printf "|%s|%s|%s|%s|%s|\n", "--------------------------------", "------------", "------------", "----------", "----------"
      printf "| %-30s | %10.3f | %10.3f | %8.2f | %8s |\n", "CPU time per minute (s)", w / 1e9 * 60 / wall, n / 1e9 * 60 / wall, (n > 0 ? w / n : 0), "<= 1.20"
    }'
  echo
  echo "Trend redraw, eight hours of samples (target: 5 ms or less):"
  grep -E '^(BM_|-|Benchmark)' "$work/trend.txt" || cat "$work/trend.txt"
  echo
  echo "The journal's tabs over a million records (open a tab, one page half-way down, fifty"
  echo "pages as the view scrolls, a refresh with nothing new):"
  grep -E '^(BM_|-|Benchmark)' "$work/journal.txt" || cat "$work/journal.txt"
} | tee "$out/report.txt"
