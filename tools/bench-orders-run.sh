#!/usr/bin/env bash
# One run of tools/bench-orders.sh, in a folder of its own:
#   bash tools/bench-orders-run.sh order|recipe|none CONSOLE SIMULATOR SECONDS
# The console polls the simulator for SECONDS with its journal and orders folder; the
# simulator starts dosing 12 kg batches after 3 s. With "order" an autostart order of
# 12 kg ± 0,05 runs from before the first batch; with "recipe" an autostart order by a
# recipe of 32 components of 12 kg (its sequence writes the first one's Доза, then watches
# every event; the controller doses on, so its batches are the first component's, judged
# as its kilograms together, within a tolerance wide enough that no alarm comes and the
# next Доза waits for the dosing to end); the run fails when its journal holds fewer than 3
# judged batches (or, with "none", any).
set -euo pipefail
kind=$1 console=$2 sim=$3 secs=$4
w=$(mktemp -d)
simpid=""
trap 'exec 3>&- 2>/dev/null || true; [ -z "$simpid" ] || kill "$simpid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$w"' EXIT
mkdir -p "$w/orders/inbox"
if [ "$kind" = order ]; then
  printf '%s' '{"id":"B-1","product":"Смесь","lot":"L-1","dose_kg":12,"batches":100000,"tolerance_kg":0.05,"autostart":true}' \
    >"$w/orders/inbox/b-1.json"
fi
if [ "$kind" = recipe ]; then
  mkdir -p "$w/orders/recipes"
  python3 -c 'import json; print(json.dumps({"id": "R-1", "name": "r", "components": [
    {"name": "c%d" % i, "dose_kg": 12, "tolerance_kg": 99999} for i in range(32)]}))' \
    >"$w/orders/recipes/R-1.json"
  printf '%s' '{"id":"B-1","product":"Смесь","lot":"L-1","recipe":"R-1","autostart":true}' \
    >"$w/orders/inbox/b-1.json"
fi
mkfifo "$w/sim.in"
"$sim" --link "$w/tty" --dose 12 --residual 0.5 --fill-rate 20 --empty-rate 40 \
  --settle-ms 300 <"$w/sim.in" >/dev/null 2>&1 &
simpid=$!
exec 3>"$w/sim.in"
for _ in $(seq 100); do [ -e "$w/tty" ] && break; sleep 0.05; done
# A 1280 x 1024 screen: the maximised window shows the operator's panel and the side area.
printf '{"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"dpr":1}]}\n' \
  >"$w/screen.json"
XDG_DATA_HOME=$w/data XDG_CONFIG_HOME=$w/config QT_QPA_PLATFORM="offscreen:configfile=$w/screen.json" \
  timeout -s TERM -k 5 "$secs" "$console" --port "$w/tty" --journal "$w/journal.sqlite" \
  --orders "$w/orders" >/dev/null 2>&1 &
consolepid=$!
# The order starts only while nothing doses.
sleep 3
echo start >&3
wait "$consolepid" || true
judged=$(python3 - "$w/journal.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute("select fields from records where kind = ?", ("batch",)).fetchall()
print(sum(1 for (f,) in rows if '"verdict":"' in f))
PY
)
if [ "$kind" != none ] && [ "$judged" -lt 3 ]; then
  echo "bench-orders-run.sh: only $judged judged batches with an order running" >&2
  exit 1
fi
if [ "$kind" = none ] && [ "$judged" -ne 0 ]; then
  echo "bench-orders-run.sh: $judged judged batches with no order" >&2
  exit 1
fi
