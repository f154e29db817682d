#!/usr/bin/env bash
# Benchmark: what a running production order costs the polling console. One run is a
# console polling a dosing simulator for N seconds with its journal and orders folder; in
# the "order" runs an autostart order of 12 kg batches runs the whole time (each batch
# stamped, judged and counted, the order's state told to the window), in the "none" runs
# the folder is empty. farm-bench runs them in turn, A B A B, and takes the CPU ratio pair
# by pair; the figure is the whole run's CPU, console and simulator together.
#
#   bash tools/bench-orders.sh [--seconds N] [--runs N] [--out DIR]   (defaults: 20, 6, out/bench-orders)
#
# Target: an order running adds nothing measurable: median CPU ratio order/none about 1.
# Writes DIR/report.txt; an "order" run whose journal has no judged batch fails the run.
source "$(dirname "$0")/bench-common.sh"
seconds=20
runs=6
out=out/bench-orders
bench_options "$0 [--seconds N] [--runs N] [--out DIR]" seconds runs out -- "$@"
bench_build ormik-console ormik-sim
bench_out

cat >"$work/run.sh" <<'EOF'
#!/usr/bin/env bash
# run.sh order|none CONSOLE SIM SECONDS: one run in a folder of its own.
set -euo pipefail
kind=$1 console=$2 sim=$3 secs=$4
w=$(mktemp -d)
trap 'kill $simpid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$w"' EXIT
mkdir -p "$w/orders/inbox"
if [ "$kind" = order ]; then
  printf '%s' '{"id":"B-1","product":"Смесь","lot":"L-1","dose_kg":12,"batches":100000,"tolerance_kg":0.05,"autostart":true}' \
    >"$w/orders/inbox/b-1.json"
fi
# Dosing begins after 3 s: the order starts only while nothing doses.
{ sleep 3; echo start; sleep $((secs + 10)); } |
  "$sim" --link "$w/tty" --dose 12 --residual 0.5 --fill-rate 20 --empty-rate 40 \
    --settle-ms 300 >/dev/null 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$w/tty" ] && break; sleep 0.05; done
XDG_DATA_HOME=$w/data XDG_CONFIG_HOME=$w/config QT_QPA_PLATFORM=offscreen \
  timeout -s TERM -k 5 "$secs" "$console" --port "$w/tty" --journal "$w/journal.sqlite" \
  --orders "$w/orders" >/dev/null 2>&1 || true
judged=$(python3 -c '
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute("select count(*) from records where kind = '"'batch'"' and fields like '"'%\"verdict\":\"%'"'").fetchone()[0])
' "$w/journal.sqlite")
if [ "$kind" = order ] && [ "$judged" -lt 3 ]; then
  echo "run.sh: only $judged judged batches with an order running" >&2
  exit 1
fi
if [ "$kind" = none ] && [ "$judged" -ne 0 ]; then
  echo "run.sh: $judged judged batches with no order" >&2
  exit 1
fi
EOF

farm-bench -n "$runs" --timeout $((runs * 2 * (seconds + 8) + 60)) \
  --vs "bash $work/run.sh none $console_bin $sim_bin $seconds" \
  -- bash "$work/run.sh" order "$console_bin" "$sim_bin" "$seconds" | tee "$out/report.txt"
