#!/usr/bin/env bash
# Benchmark of the plant network's publisher: two consoles side by side, offscreen, each on
# its own simulator dosing quick batches with an alarm reply every 2 s, both keeping a
# journal; one publishes to a mosquitto broker started here on 127.0.0.1, the other does
# not. Reports their CPU time (target: publishing at most 1.1 times not publishing) and the
# latency of the events from the console to a subscriber (mosquitto_sub; target: p99 at
# most 200 ms): from the record's time to its arrival, which includes the journal's
# commit, and for the state topic from its publication to its arrival.
#
#   bash tools/mqtt-bench.sh [--seconds N] [--out DIR]     (defaults: 60, out/mqtt-bench)
source "$(dirname "$0")/bench-common.sh"
seconds=60
out=out/mqtt-bench
bench_options "$0 [--seconds N] [--out DIR]" seconds out -- "$@"
source tools/deps.sh
ormik_install_missing "${ormik_test_packages[@]}"
bench_build ormik-console ormik-sim
bench_out
chmod 755 "$work"  # mosquitto run as root switches to its own user

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nset_tcp_nodelay true\n' "$port" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" 2>"$work/broker.log" &
bench_track $!
for _ in $(seq 50); do (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

mosquitto_sub -h 127.0.0.1 -p "$port" -q 1 -F '%U %t %p' -t 'ormik/bench/#' >"$work/sub.log" &
bench_track $!

# The same work for both: start dosing, an alarm reply every 2 s.
bench_dosing_sims on off

export QT_QPA_PLATFORM=offscreen
"$console_bin" --port "$work/tty-on.tty" --journal "$work/on.sqlite" \
  --mqtt "mqtt://127.0.0.1:$port" --mqtt-name bench >/dev/null 2>"$work/console-on.log" &
on_pid=$!
bench_track $on_pid
"$console_bin" --port "$work/tty-off.tty" --journal "$work/off.sqlite" \
  >/dev/null 2>"$work/console-off.log" &
off_pid=$!
bench_track $off_pid

sleep 5
on0=$(cpu_ns $on_pid); off0=$(cpu_ns $off_pid)
t0=$(date +%s.%N)
sleep "$seconds"
on1=$(cpu_ns $on_pid); off1=$(cpu_ns $off_pid)
t1=$(date +%s.%N)

# Latencies in ms: events from their record time (utc_ms), states from their time
# ("at", local ISO time with offset, converted by date).
awk '$2 ~ /\/event$/ && match($0, /"utc_ms":[0-9]+/) {
       ms = substr($0, RSTART + 9, RLENGTH - 9); printf "%.1f\n", $1 * 1000 - ms }' \
  "$work/sub.log" | sort -n >"$work/event-ms.txt"
awk '$2 ~ /\/state$/ && match($0, /"at":"[^"]+"/) {
       print $1, substr($0, RSTART + 6, RLENGTH - 7) }' "$work/sub.log" |
  while read -r received at; do
    sent=$(date -d "$at" +%s.%N)
    awk -v r="$received" -v s="$sent" 'BEGIN { printf "%.1f\n", (r - s) * 1000 }'
  done | sort -n >"$work/state-ms.txt"

pct() {  # pct FILE P: the P-th percentile of the sorted numbers in FILE
  awk -v p="$2" '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
    i = int((NR * p + 99) / 100); if (i < 1) i = 1; print v[i] }' "$1"
}
events=$(wc -l <"$work/event-ms.txt")
states=$(wc -l <"$work/state-ms.txt")
{
  awk -v on="$((on1 - on0))" -v off="$((off1 - off0))" -v t0="$t0" -v t1="$t1" '
    BEGIN {
      wall = t1 - t0
      printf "Console publishing over MQTT against the same console not publishing, %.0f s\n\n", wall
      printf "| measure | publishing | not publishing | ratio | target |\n|---|---|---|---|---|\n"
      printf "| CPU time per minute (s) | %.3f | %.3f | %.2f | <= 1.10 |\n", on / 1e9 * 60 / wall,
        off / 1e9 * 60 / wall, (off > 0 ? on / off : 0)
    }'
  echo
  echo "| latency to the subscriber (ms) | messages | p50 | p99 | max | target |"
  echo "|---|---|---|---|---|---|"
  echo "| event (record time to arrival, journal commit included) | $events | $(pct "$work/event-ms.txt" 50) | $(pct "$work/event-ms.txt" 99) | $(tail -1 "$work/event-ms.txt") | p99 <= 200 |"
  echo "| state (publication to arrival) | $states | $(pct "$work/state-ms.txt" 50) | $(pct "$work/state-ms.txt" 99) | $(tail -1 "$work/state-ms.txt") | |"
} | tee "$out/report.txt"
