#!/usr/bin/env bash
# The floor of serving Modbus TCP on this machine: the cheapest server (bench/
# BareModbusServer.cpp: one thread, plain sockets and epoll) under the load of
# tools/modbus-bench.sh (8 clients each reading the whole map 20 times a second), beside a
# console on the simulator that does not serve, measured over the same seconds. RUNS
# times: the bare server's CPU in ms a second and in µs a read, the console's CPU in ms a
# second, and the one as a share of the other. If even the bare server costs more than
# 10 % of the console's own CPU, a console serving this load within 1.1 times its own CPU
# is below what the kernel's TCP costs here.
#
#   bash tools/modbus-floor-bench.sh [--seconds N] [--runs N] [--out DIR]
#   (defaults: 60 s, 3 runs, out/modbus-floor-bench)
source "$(dirname "$0")/bench-common.sh"
seconds=60
runs=3
out=out/modbus-floor-bench
bench_options "$0 [--seconds N] [--runs N] [--out DIR]" seconds runs out -- "$@"
bench_build ormik-console ormik-sim ormik-bare-modbus
ormik_install_missing "${ormik_test_packages[@]}"
bench_out
export QT_QPA_PLATFORM=offscreen

clients=8
reads_per_s=20
floors=()
per_reads=()
consoles=()
shares=()
for run in $(seq "$runs"); do
  bench_start_sim "c$run" --do start --dose 4 --residual 0.5 --fill-rate 10 --empty-rate 20 \
    --settle-ms 200
  "$console_bin" --port "$work/c$run.tty" --journal "$work/c$run.sqlite" \
    >/dev/null 2>"$work/console-$run.log" &
  console_pid=$!
  bench_track $console_pid
  port=$(bench_free_port)
  "$root/$build/bench/ormik-bare-modbus" "$port" >"$work/bare-$run.txt" &
  bare_pid=$!
  bench_track $bare_pid
  sleep 5
  /usr/bin/python3 tools/modbus-bench.py load "$port" "$clients" "$reads_per_s" "$seconds" \
    >"$work/load$run.txt" &
  load_pid=$!
  sleep 1
  b0=$(cpu_ns $bare_pid); c0=$(cpu_ns $console_pid); t0=$(date +%s.%N)
  sleep $((seconds - 2))
  b1=$(cpu_ns $bare_pid); c1=$(cpu_ns $console_pid); t1=$(date +%s.%N)
  wait "$load_pid"
  kill "$bare_pid" "$console_pid" 2>/dev/null || true
  wait "$bare_pid" 2>/dev/null || true
  floor=$(awk -v n=$((b1 - b0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", n / 1e6 / (b - a) }')
  per_read=$(awk -v n=$((b1 - b0)) -v r=$((clients * reads_per_s)) -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.1f", n / 1e3 / (r * (b - a)) }')
  console=$(awk -v n=$((c1 - c0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / 1e6 / (b - a) }')
  share=$(awk -v f=$((b1 - b0)) -v c=$((c1 - c0)) 'BEGIN { printf "%.1f", 100 * f / c }')
  floors+=("$floor"); per_reads+=("$per_read"); consoles+=("$console"); shares+=("$share")
  echo "run $run: bare server $floor ms/s ($per_read µs a read), console not serving" \
    "$console ms/s, bare server = $share % of the console; $(cat "$work/load$run.txt");" \
    "$(cat "$work/bare-$run.txt")" | tee -a "$work/runs.txt"
done
# min median max
spread() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR] }'
}
{
  echo "Modbus TCP floor, $(date -u +%Y-%m-%d), $seconds s per run, $(nproc) cores," \
    "$clients clients x $reads_per_s reads/s of the whole map"
  echo
  cat "$work/runs.txt"
  echo
  echo "| measure | min / median / max of $runs runs |"
  echo "|---|---|"
  echo "| bare epoll server CPU, ms/s | $(spread "${floors[@]}") |"
  echo "| bare epoll server CPU per read, µs | $(spread "${per_reads[@]}") |"
  echo "| console not serving, CPU ms/s | $(spread "${consoles[@]}") |"
  echo "| bare server / console not serving, % | $(spread "${shares[@]}") |"
} | tee "$out/report.txt"
