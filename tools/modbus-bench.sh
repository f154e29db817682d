#!/usr/bin/env bash
# Benchmark of the Modbus TCP server, on 127.0.0.1 only, consoles offscreen on simulators
# dosing quick batches.
#  - Latency: from the last byte of a reply on the line to the new weight in the registers
#    (a relay on the line notes the reply; a client reads the weight every 2 ms), p50 and
#    p99; the goal is one tick (100 ms) plus the frame gap.
#  - Load, RUNS times: two consoles side by side, one serving 8 clients that each read the
#    whole map 20 times a second, the other without --modbus; their CPU time over SECONDS
#    (goal: at most 1.1 times), each console's CPU in ms a second, the serving one's extra
#    CPU per read in µs and its extra times on a CPU (wake-ups) per read, and the requests
#    each sent the controller a second (10.00).
#
#   bash tools/modbus-bench.sh [--seconds N] [--runs N] [--out DIR]
#   (defaults: 60 s, 3 runs, out/modbus-bench)
source "$(dirname "$0")/bench-common.sh"
seconds=60
runs=3
out=out/modbus-bench
bench_options "$0 [--seconds N] [--runs N] [--out DIR]" seconds runs out -- "$@"
bench_build ormik-console ormik-sim ormik-modbus
ormik_install_missing "${ormik_test_packages[@]}"
bench_out

# A simulator dosing quick batches at $work/NAME.tty, a line per request in its log.
start_sim() {
  bench_start_sim "$1" --do start --dose 4 --residual 0.5 --fill-rate 10 --empty-rate 20 \
    --settle-ms 200
}
requests() { grep -c '^ormik-sim: ' "$work/$1.sim.log" || true; }
# Wake-ups: the times a thread was put on a CPU (the third field of schedstat).
wakeups() { cat /proc/"$1"/task/*/schedstat | awk '{n += $3} END {printf "%d\n", n}'; }
export QT_QPA_PLATFORM=offscreen

# Latency.
start_sim lat
port=$(bench_free_port)
/usr/bin/python3 tools/modbus-bench.py latency "$work/relay" "$work/lat.tty" "$port" "$seconds" \
  >"$work/latency.txt" &
relay_pid=$!
bench_track $relay_pid
bench_wait_for "$work/relay"
"$console_bin" --port "$work/relay" --no-journal --modbus "127.0.0.1:$port" \
  >/dev/null 2>"$work/console-lat.log" &
lat_console=$!
bench_track $lat_console
wait "$relay_pid" || true
kill "$lat_console" 2>/dev/null || true
latency=$(cat "$work/latency.txt")
gap=$(sed -n 's/.*kDefaultFrameGapMs = \([0-9]*\).*/\1/p' platform/*.h | head -1)

# Load.
clients=8
reads_per_s=20
ratios=()
cpus_on=()
cpus_off=()
per_reads=()
wakes=()
rates_on=()
rates_off=()
for run in $(seq "$runs"); do
  start_sim "on$run"
  start_sim "off$run"
  port=$(bench_free_port)
  "$console_bin" --port "$work/on$run.tty" --journal "$work/on$run.sqlite" \
    --modbus "127.0.0.1:$port" >/dev/null 2>"$work/console-on$run.log" &
  on_pid=$!
  bench_track $on_pid
  "$console_bin" --port "$work/off$run.tty" --journal "$work/off$run.sqlite" \
    >/dev/null 2>"$work/console-off$run.log" &
  off_pid=$!
  bench_track $off_pid
  sleep 5
  /usr/bin/python3 tools/modbus-bench.py load "$port" "$clients" "$reads_per_s" "$seconds" >"$work/load$run.txt" &
  load_pid=$!
  sleep 1
  on0=$(cpu_ns $on_pid); off0=$(cpu_ns $off_pid)
  won0=$(wakeups $on_pid); woff0=$(wakeups $off_pid)
  ron0=$(requests "on$run"); roff0=$(requests "off$run")
  t0=$(date +%s.%N)
  sleep $((seconds - 2))
  on1=$(cpu_ns $on_pid); off1=$(cpu_ns $off_pid)
  won1=$(wakeups $on_pid); woff1=$(wakeups $off_pid)
  ron1=$(requests "on$run"); roff1=$(requests "off$run")
  t1=$(date +%s.%N)
  wait "$load_pid"
  kill "$on_pid" "$off_pid" 2>/dev/null || true
  ratio=$(awk -v a=$((on1 - on0)) -v b=$((off1 - off0)) 'BEGIN { printf "%.2f", a / b }')
  # CPU ms per second of wall time, and the extra per read at the load's nominal rate.
  cpu_on=$(awk -v n=$((on1 - on0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / 1e6 / (b - a) }')
  cpu_off=$(awk -v n=$((off1 - off0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / 1e6 / (b - a) }')
  per_read=$(awk -v n=$((on1 - on0 - off1 + off0)) -v r=$((clients * reads_per_s)) -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.0f", n / 1e3 / (r * (b - a)) }')
  wake=$(awk -v n=$((won1 - won0 - woff1 + woff0)) -v r=$((clients * reads_per_s)) -v a="$t0" \
    -v b="$t1" 'BEGIN { printf "%.2f", n / (r * (b - a)) }')
  rate_on=$(awk -v n=$((ron1 - ron0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / (b - a) }')
  rate_off=$(awk -v n=$((roff1 - roff0)) -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / (b - a) }')
  ratios+=("$ratio"); cpus_on+=("$cpu_on"); cpus_off+=("$cpu_off"); per_reads+=("$per_read")
  wakes+=("$wake")
  rates_on+=("$rate_on"); rates_off+=("$rate_off")
  echo "run $run: CPU ratio $ratio ($cpu_on / $cpu_off ms/s, +$per_read µs and +$wake wake-ups a read)," \
    "requests/s serving $rate_on, not serving $rate_off;" \
    "$(cat "$work/load$run.txt")" | tee -a "$work/runs.txt"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
{
  echo "Modbus TCP server, $(date -u +%Y-%m-%d), $seconds s per run, $(nproc) cores"
  echo
  echo "$latency (goal: one tick, 100 ms, plus the frame gap, $gap ms)"
  echo
  cat "$work/runs.txt"
  echo
  echo "| measure | median of $runs runs | runs | target |"
  echo "|---|---|---|---|"
  echo "| CPU serving 8 clients x 20 reads/s / not serving | $(median "${ratios[@]}") | ${ratios[*]} | <= 1.10 |"
  echo "| console CPU ms/s, serving | $(median "${cpus_on[@]}") | ${cpus_on[*]} | |"
  echo "| console CPU ms/s, not serving | $(median "${cpus_off[@]}") | ${cpus_off[*]} | |"
  echo "| extra CPU per read, µs | $(median "${per_reads[@]}") | ${per_reads[*]} | |"
  echo "| extra wake-ups per read | $(median "${wakes[@]}") | ${wakes[*]} | |"
  echo "| controller requests/s, serving | $(median "${rates_on[@]}") | ${rates_on[*]} | 10.00 |"
  echo "| controller requests/s, not serving | $(median "${rates_off[@]}") | ${rates_off[*]} | 10.00 |"
} | tee "$out/report.txt"
