#!/usr/bin/env bash
# Soak: the console (offscreen) polls the simulator on a pseudo-terminal for a given time
# while random line faults are injected through the simulator's commands; then a report.
#
#   bash tools/soak.sh [--minutes N] [--seed N] [--out DIR]      (defaults: 10, 1, out/soak)
#
# Faults: silence (reply time-outs), split replies, garbage, alarm replies (single and
# standing), unplug and return of the line, paced bytes, values that do not convert, and
# start/stop of dosing.
# Writes DIR/report.txt (a text table), DIR/soak.png (CPU and memory over time) and the raw
# logs. Exits non-zero if the console crashed or its memory grew by 1 MB or more after the
# first minute.
source "$(dirname "$0")/bench-common.sh"
minutes=10
seed=1
out=out/soak
bench_options "$0 [--minutes N] [--seed N] [--out DIR]" minutes seed out -- "$@"
bench_build ormik-console ormik-sim
bench_out
rm -f "$out"/{console,sim,faults,samples,crashes}.log "$out"/samples.tsv
line=$work/line.tty

console_pid=""
bench_on_exit() { [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null; }

# The simulator reads its commands from a FIFO that this script keeps open.
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
bench_start_sim line --in "$work/sim.in" --log "$out/sim.log"

start_console() {
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="ormik.serial.trace.debug=true" \
    "$console_bin" --port "$line" 2>>"$out/console.log" >/dev/null &
  console_pid=$!
}
start_console

sim_do() {
  echo "$1" >&3
  printf '%s\t%s\n' "$(elapsed)" "$1" >>"$out/faults.log"
}

# utime + stime of a process, in clock ticks.
cpu_total_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

RANDOM=$seed
t0=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) - $t0" | awk '{printf "%.1f", $1 - $3}'; }
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }

duration=$((minutes * 60))
hz=$(getconf CLK_TCK)
crashes=0
fault_end=0
next_fault=10
clear_cmds=""
# The first minute meets each kind of fault once, briefly, so that one-time costs (the
# first error box, the first alarm, a reopened port) lie before the memory baseline and
# only growth that keeps coming shows after it.
warmup=(8 3 5 2 4 1)
ticks_before=$(cpu_total_ticks "$console_pid")
last_at=0
ticks_total=0
echo -e "seconds\tcpu_percent\trss_kb" >"$out/samples.tsv"
printf '%s\t%s\n' 0 "soak started, seed $seed" >"$out/faults.log"

now=0
while [ "$now" -lt "$duration" ]; do
  sleep 2
  now=$(elapsed | cut -d. -f1)

  if ! kill -0 "$console_pid" 2>/dev/null; then
    wait "$console_pid" && status=0 || status=$?
    crashes=$((crashes + 1))
    echo "$(elapsed) s: the console ended with status $status; restarted" >>"$out/crashes.log"
    ticks_total=$((ticks_total + ticks_before))
    start_console
    ticks_before=0
    continue
  fi
  ticks=$(cpu_total_ticks "$console_pid")
  at=$(elapsed)
  percent=$(awk -v d=$((ticks - ticks_before)) -v hz="$hz" -v span="$(awk -v a="$at" -v b="$last_at" 'BEGIN {print a - b}')" \
    'BEGIN {printf "%.2f", (span > 0 ? d / hz / span * 100 : 0)}')
  ticks_total=$((ticks_total + ticks - ticks_before))
  ticks_before=$ticks
  last_at=$at
  printf '%s\t%s\t%s\n' "$at" "$percent" "$(rss_kb "$console_pid")" >>"$out/samples.tsv"

  # One fault at a time: on for a while, then cleared, then a quiet spell.
  if [ "$fault_end" -gt 0 ] && [ "$now" -ge "$fault_end" ]; then
    for cmd in $clear_cmds; do sim_do "${cmd//_/ }"; done
    fault_end=0
    if [ ${#warmup[@]} -gt 0 ]; then next_fault=$((now + 2)); else next_fault=$((now + $(between 5 20))); fi
  elif [ "$fault_end" -eq 0 ] && [ "$now" -ge "$next_fault" ]; then
    kind=$((RANDOM % 9))
    in_warmup=${#warmup[@]}
    if [ "$in_warmup" -gt 0 ]; then
      kind=${warmup[0]}
      warmup=("${warmup[@]:1}")
    fi
    case $kind in
      0) sim_do "silence on"; clear_cmds="clear"; fault_end=$((now + $(between 6 12))) ;;
      1) sim_do "split $(between 30 200)"; clear_cmds="clear"; fault_end=$((now + $(between 5 15))) ;;
      2) sim_do "garbage on"; clear_cmds="clear"; fault_end=$((now + $(between 3 10))) ;;
      3) sim_do "alarm-once $(between 1 11)"; clear_cmds="clear"; fault_end=$((now + 2)) ;;
      4) sim_do "alarm $(between 1 11)"; clear_cmds="clear"; fault_end=$((now + $(between 2 6))) ;;
      5) sim_do "unplug"; clear_cmds="plug"; fault_end=$((now + $(between 3 10))) ;;
      6) sim_do "pace on"; clear_cmds="clear"; fault_end=$((now + $(between 5 15))) ;;
      7) sim_do "start"; clear_cmds="stop"; fault_end=$((now + $(between 10 30))) ;;
      8) sim_do "badvalue on"; clear_cmds="clear"; fault_end=$((now + $(between 3 10))) ;;
    esac
    if [ "$in_warmup" -gt 0 ]; then fault_end=$((now + 3)); fi
  fi
done
wall=$(elapsed)

kill "$console_pid"
wait "$console_pid" 2>/dev/null || true
console_pid=""
echo quit >&3
wait "$sim_pid" 2>/dev/null || true
exec 3>&-

# The line trace: "hh:mm:ss.zzz tx T0W [54 30 57]", "... rx 012,345 [..]", "... tx refused ...".
# A reply counts as accepted when it has the length that the last request expects and is no
# alarm reply. Time-outs are read off the trace as a request sent 5 s or more after the
# previous one with nothing received in between.
read -r requests accepted alarm_replies timeouts failed_writes other_chunks < <(
  awk '
    function secs(t, p) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
    function bytes(   s) { s = $0; sub(/.*\[/, "", s); sub(/\].*/, "", s); return split(s, a, " ") }
    { sub(/^ormik\.serial\.trace: /, "") }
    $2 == "tx" && ($3 == "refused" || $3 == "failed" || $3 == "late") {
      failed++; last_tx = ""; next
    }
    $2 == "tx" && $3 ~ /^T0/ && bytes() == 3 {
      t = secs($1)
      if (last_tx != "" && !rx_since && t - last_tx >= 5) timeouts++
      requests++; last_tx = t; rx_since = 0
      letter = substr($3, 3, 1); expect = (letter ~ /[PFD]/) ? 10 : 7; open = 1; next
    }
    $2 == "rx" {
      rx_since = 1; n = bytes()
      if (open && n == expect && a[1] == "41") alarms++
      else if (open && n == expect) accepted++
      else other++
      open = 0
    }
    END { printf "%d %d %d %d %d %d\n", requests, accepted, alarms, timeouts, failed, other }
  ' "$out/console.log")
sim_requests=$(grep -c -- ' -> ' "$out/sim.log" || true)

awk -v wall="$wall" -v ticks="$ticks_total" -v hz="$hz" -v crashes="$crashes" \
  -v requests="$requests" -v accepted="$accepted" -v alarm_replies="$alarm_replies" \
  -v timeouts="$timeouts" -v failed="$failed_writes" -v other="$other_chunks" \
  -v sim_requests="$sim_requests" -v faults="$(($(wc -l <"$out/faults.log") - 1))" -F '\t' '
  NR == 1 { next }
  NR == 2 { rss_start = $3 }
  $1 <= 60 { rss_minute = $3 }
  { rss_end = $3; if ($3 > rss_max) rss_max = $3 }
  END {
    growth = rss_end - rss_minute
    cpu = ticks / hz
    printf "Soak of the console against the simulator with line faults\n\n"
    printf "| %-44s | %18s |\n", "measure", "value"
    printf "|%s|%s|\n", "----------------------------------------------", "--------------------"
    printf "| %-44s | %18.0f |\n", "duration (s)", wall
    printf "| %-44s | %18d |\n", "fault commands sent to the simulator", faults
    printf "| %-44s | %18d |\n", "requests sent", requests
    printf "| %-44s | %18.2f |\n", "requests sent per second", requests / wall
    printf "| %-44s | %18d |\n", "requests the simulator received", sim_requests
    printf "| %-44s | %18d |\n", "replies accepted", accepted
    printf "| %-44s | %18d |\n", "other chunks (split, garbage, late)", other
    printf "| %-44s | %18d |\n", "alarms: alarm replies", alarm_replies
    printf "| %-44s | %18d |\n", "alarms: reply time-outs (5 s)", timeouts
    printf "| %-44s | %18d |\n", "alarms: failed writes", failed
    printf "| %-44s | %18d |\n", "crashes", crashes
    printf "| %-44s | %18.2f |\n", "CPU time (s)", cpu
    printf "| %-44s | %17.2f%% |\n", "CPU share of one core", cpu / wall * 100
    printf "| %-44s | %18d |\n", "resident memory at start (kB)", rss_start
    printf "| %-44s | %18d |\n", "resident memory after 1 minute (kB)", rss_minute
    printf "| %-44s | %18d |\n", "resident memory at end (kB)", rss_end
    printf "| %-44s | %18d |\n", "resident memory, highest (kB)", rss_max
    printf "| %-44s | %18d |\n", "growth after the first minute (kB)", growth
    verdict = (crashes == 0 && growth < 1024) ? "PASS" : "FAIL"
    printf "\n%s: crashes %d (must be 0), growth %d kB (must stay under 1024 kB)\n",
           verdict, crashes, growth
  }' "$out/samples.tsv" | tee "$out/report.txt"

gnuplot <<EOF
set terminal pngcairo size 1000,500 font "DejaVu Sans,10"
set output "$out/soak.png"
set title "ormik-console soak: CPU share and resident memory (faults injected)"
set xlabel "seconds"
set ylabel "CPU % of one core (per 2 s sample)"
set y2label "resident memory (MB)"
set ytics nomirror
set y2tics
set yrange [0:*]
set grid
set key top left
plot "$out/samples.tsv" using 1:2 skip 1 with lines title "CPU %" axes x1y1, \
     "$out/samples.tsv" using 1:(\$3 / 1024) skip 1 with lines lw 2 title "RSS (MB)" axes x1y2
EOF
echo "plot: $out/soak.png"
grep -q '^PASS' "$out/report.txt"
