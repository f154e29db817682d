#!/usr/bin/env bash
# Benchmark: the console and the bare Qt poller (bench/BareQtPoller.cpp: the same job, a
# weight label and a clock, a 100 ms request, replies framed by 25 ms of silence, and
# nothing else), each polling a simulator of its own, run side by side, offscreen, for the
# same minute; then the console logic's cost per poll cycle with Google Benchmark.
#
#   bash tools/bench.sh [--seconds N] [--out DIR]        (defaults: 60, out/bench)
#
# Reports CPU time per minute and peak resident memory of both programs and their ratios
# (target: console within 1.2 times the bare program), and both poll rates against a prompt
# simulator (target: at least 9.9 requests per second). Writes DIR/report.txt. Fails when
# a program it measures has died.
source "$(dirname "$0")/bench-common.sh"
seconds=60
out=out/bench
bench_options "$0 [--seconds N] [--out DIR]" seconds out -- "$@"
bench_build ormik-console ormik-sim ormik-bare-qt ormik_core_bench
bench_out

# Simulators that answer at once, on the links $work/console.tty and $work/bare.tty; their
# logs, $work/NAME.sim.log, have one line per request answered.
bench_start_sim console
bench_start_sim bare

export QT_QPA_PLATFORM=offscreen
# The form's job alone, as the bare poller does it: the journal (its own benchmark is
# tools/journal-bench.sh) and the network stay off.
"$console_bin" --port "$work/console.tty" --no-journal >/dev/null 2>"$work/console.log" &
console_pid=$!
bench_track $console_pid
"$root/$build/bench/ormik-bare-qt" "$work/bare.tty" >/dev/null 2>"$work/bare.log" &
bare_pid=$!
bench_track $bare_pid

requests() { grep -c -- ' -> ' "$work/$1.sim.log" || true; }

# Start-up (fonts, first paint, the read cycle) is left out of the measured minute.
sleep 5
bench_alive
read -r cu0 cs0 < <(cpu_ticks $console_pid)
read -r bu0 bs0 < <(cpu_ticks $bare_pid)
r0=$(requests console)
b0=$(requests bare)
t0=$(date +%s.%N)
sleep "$seconds"
bench_alive
read -r cu1 cs1 < <(cpu_ticks $console_pid)
read -r bu1 bs1 < <(cpu_ticks $bare_pid)
r1=$(requests console)
b1=$(requests bare)
t1=$(date +%s.%N)
console_peak=$(peak_kb $console_pid)
bare_peak=$(peak_kb $bare_pid)

"$root/$build/bench/ormik_core_bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$work/core.txt" 2>&1

hz=$(getconf CLK_TCK)
{
  awk -v cu="$((cu1 - cu0))" -v cs="$((cs1 - cs0))" -v bu="$((bu1 - bu0))" -v bs="$((bs1 - bs0))" \
    -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    -v cp="$console_peak" -v bp="$bare_peak" -v r="$((r1 - r0))" -v rb="$((b1 - b0))" '
    BEGIN {
      wall = t1 - t0
      c = cu + cs; b = bu + bs
      cm = c / hz * 60 / wall; bm = b / hz * 60 / wall
      printf "Console against the bare Qt poller, side by side, offscreen, %.0f s measured\n\n", wall
      printf "| %-32s | %14s | %14s | %8s | %8s |\n", "measure", "ormik-console", "bare Qt poller", "ratio", "target"
      printf "|%s|%s|%s|%s|%s|\n", "----------------------------------", "----------------", "----------------", "----------", "----------"
      printf "| %-32s | %14.3f | %14.3f | %8.2f | %8s |\n", "CPU time per minute (s)", cm, bm, (bm > 0 ? cm / bm : 0), "<= 1.20"
      printf "| %-32s | %14d | %14d | %8.2f | %8s |\n", "peak resident memory (kB)", cp, bp, cp / bp, "<= 1.20"
      printf "| %-32s | %14.3f | %14.3f | %8.2f | %8s |\n", "  of which user (s)", cu / hz * 60 / wall, bu / hz * 60 / wall, (bu > 0 ? cu / bu : 0), ""
      printf "| %-32s | %14.3f | %14.3f | %8.2f | %8s |\n", "  of which system (s)", cs / hz * 60 / wall, bs / hz * 60 / wall, (bs > 0 ? cs / bs : 0), ""
      printf "| %-32s | %14.2f | %14.2f | %8s | %8s |\n", "requests per second", r / wall, rb / wall, "-", ">= 9.90"
      printf "\nCPU clock ticks measured: console %d, bare %d (%d per second)\n", c, b, hz
    }'
  echo
  echo "Console logic per poll cycle (tick + accepted weight reply, on the fakes):"
  grep -E '^(BM_|-|Benchmark)' "$work/core.txt" || cat "$work/core.txt"
} | tee "$out/report.txt"
