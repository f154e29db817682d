#!/usr/bin/env bash
# Hostile Modbus TCP clients against a console on a simulator dosing quick batches, on
# 127.0.0.1 only, in three phases of SECONDS each, one after the other on the same console:
#  - quiet: one well-behaved client reading the whole map 10 times a second (in every
#    phase, connected first);
#  - never reads: the same, plus a client with a 4 kB receive buffer that sends reads as
#    fast as it can and never reads an answer (it connects again when dropped);
#  - 40 connections: the well-behaved client, plus 40 connections held, each open one
#    reading once a second.
# For each: the controller requests a second (10.00 is the poll's pace), the console's
# resident memory (largest of samples every 0.5 s, and at the end), and what the clients saw.
#
#   bash tools/modbus-hostile-bench.sh [--seconds N] [--out DIR]
#   (defaults: 20 s a phase, out/modbus-hostile-bench)
source "$(dirname "$0")/bench-common.sh"
seconds=20
out=out/modbus-hostile-bench
bench_options "$0 [--seconds N] [--out DIR]" seconds out -- "$@"
bench_build ormik-console ormik-sim ormik-modbus
ormik_install_missing "${ormik_test_packages[@]}"
bench_out
export QT_QPA_PLATFORM=offscreen

bench_start_sim hostile --do start --dose 4 --residual 0.5 --fill-rate 10 --empty-rate 20 \
  --settle-ms 200
requests() { grep -c '^ormik-sim: ' "$work/hostile.sim.log" || true; }
port=$(bench_free_port)
"$console_bin" --port "$work/hostile.tty" --journal "$work/hostile.sqlite" \
  --modbus "127.0.0.1:$port" >/dev/null 2>"$work/console.log" &
console=$!
bench_track $console
sleep 5
bench_alive
start_rss=$(rss_kb $console)

# phase NAME [COMMAND...]: the well-behaved client and COMMAND (the hostile one) for SECONDS.
phase() {
  local name=$1
  shift
  /usr/bin/python3 tools/modbus-bench.py load "$port" 1 10 "$seconds" >"$work/$name.polite" &
  local polite=$!
  local hostile=""
  if [ $# -gt 0 ]; then
    # The well-behaved client connects first: it holds its place among the 32.
    sleep 2
    "$@" >"$work/$name.hostile" &
    hostile=$!
  fi
  local r0 t0 r1 t1 most=0 rss
  r0=$(requests); t0=$(date +%s.%N)
  while kill -0 "$polite" 2>/dev/null; do
    rss=$(rss_kb $console)
    [ "$rss" -gt "$most" ] && most=$rss
    sleep 0.5
  done
  r1=$(requests); t1=$(date +%s.%N)
  [ -n "$hostile" ] && wait "$hostile"
  bench_alive
  local rate
  rate=$(awk -v n=$((r1 - r0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / (b - a) }')
  echo "| $name | $rate | $((most / 1024)) | $(($(rss_kb $console) / 1024)) |" \
    "$(cat "$work/$name.polite")$([ -n "$hostile" ] && echo "; $(cat "$work/$name.hostile")") |" \
    >>"$work/table.txt"
}

phase quiet
phase "never reads" /usr/bin/python3 tools/modbus-bench.py neverreads "$port" "$((seconds - 2))"
phase "40 connections" /usr/bin/python3 tools/modbus-bench.py connections "$port" 40 "$((seconds - 4))"
{
  echo "Hostile Modbus TCP clients, $(date -u +%Y-%m-%d), $seconds s a phase, $(nproc) cores"
  echo "console resident memory before the phases: $((start_rss / 1024)) MB"
  echo
  echo "| phase | controller requests/s | console RSS, largest, MB | at the end, MB | clients |"
  echo "|---|---|---|---|---|"
  cat "$work/table.txt"
} | tee "$out/report.txt"
