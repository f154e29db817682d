#!/usr/bin/env bash
# Draws the maximised console window with the operator's panel mid-order and mid-recipe,
# without a display:
#   tools/render-panel.sh [OUTPUT_DIR]     (default: out/)
#   panel-1280x1024.png, panel-1920x1080.png, panel-recipe-1280x1024.png
# On each screen: an order of ten batches at 12 kg ± 0,05 kg, dropped into the inbox with
# autostart, starts by itself; then the simulator doses 12 kg batches (Доза 12, 2 kg/s in,
# 40 kg/s out). For the second batch the simulator's Доза is 12,10 for a while, so that batch
# comes out over tolerance (its alarm in the list). The window is drawn after 35 s of the
# whole program: four batches recorded, the fifth filling.
# Mid-recipe, on 1280 x 1024: an order by a recipe of three components (Цемент 120 kg,
# Песок 35,5 kg, Добавка 4,25 kg) starts by itself and writes Цемент's Доза; the simulator
# (10 kg/s in) doses it and stops at its Предел; the console writes Песок's Доза, and the
# simulator is started again. The window is drawn while Песок fills: "Песок: 2 из 3".
# ORMIK_BUILD_DIR names the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

out_dir=${1:-out}
mkdir -p "$out_dir"
build_dir=${ORMIK_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$jobs" --target ormik_render_window ormik-sim >/dev/null

render="$build_dir/tools/render/ormik_render_window"
work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual screen of SIZE (1280x1024) for the offscreen platform, in RUN's folder.
screen() {
  printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"dpr":1}]}\n' \
    "${1%x*}" "${1#*x}" >"$2/screen.json"
}

# Draws PNG: the program in RUN (its screen.json and orders folder) against the simulator,
# whose commands FEED prints, started with the rest of the arguments; after RUN_MS.
draw() {
  local png=$1 run=$2 run_ms=$3 feed=$4
  shift 4
  "$feed" | "$build_dir/sim/ormik-sim" --link "$run/ttySIM" "$@" >"$run/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$run/ttySIM" ] && break; sleep 0.1; done
  QT_QPA_PLATFORM="offscreen:configfile=$run/screen.json" \
    "$render" "$png" --port "$run/ttySIM" --run-ms "$run_ms" \
    --record "$run/journal-ttySIM.sqlite" --trend-minutes 10
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

for size in 1280x1024 1920x1080; do
  run="$work/$size"
  mkdir -p "$run/journal-ttySIM-orders/inbox"
  screen "$size" "$run"
  # Written under another name, then renamed into the inbox: the console never reads a
  # file still being written.
  cat >"$run/order.tmp" <<'ORDER'
{"id": "З-2026-0417", "product": "Цемент М500", "lot": "П-2026-041", "dose_kg": 12,
 "batches": 10, "tolerance_kg": 0.05, "customer": "ООО «Стройбетон»", "autostart": true}
ORDER
  mv "$run/order.tmp" "$run/journal-ttySIM-orders/inbox/z-2026-0417.json"

  # Stopped at first: an order is not started while dosing. Started once the order has
  # (it is tried every 2 s); each batch then takes about 6,5 s.
  order_commands() { sleep 5; echo start; sleep 8; echo "dose 12.1"; sleep 5.5; echo "dose 12"; sleep 40; }
  draw "$out_dir/panel-$size.png" "$run" 35000 order_commands --dose 12 --residual 0.5 --fill-rate 2
done

size=1280x1024
run="$work/recipe"
mkdir -p "$run/journal-ttySIM-orders/inbox" "$run/journal-ttySIM-orders/recipes"
screen "$size" "$run"
cat >"$run/recipe.tmp" <<'RECIPE'
{"id": "Р-300", "name": "Бетон М300", "components": [
  {"name": "Цемент", "dose_kg": 120, "tolerance_kg": 0.5},
  {"name": "Песок", "dose_kg": 35.5, "tolerance_pct": 1},
  {"name": "Добавка", "dose_kg": 4.25, "tolerance_kg": 0.05}]}
RECIPE
mv "$run/recipe.tmp" "$run/journal-ttySIM-orders/recipes/Р-300.json"
cat >"$run/order.tmp" <<'ORDER'
{"id": "З-2026-0418", "product": "Бетон М300", "lot": "П-2026-042", "recipe": "Р-300",
 "customer": "ООО «Стройбетон»", "autostart": true}
ORDER
mv "$run/order.tmp" "$run/journal-ttySIM-orders/inbox/z-2026-0418.json"
# Цемент from 5 s (12 s in, 0,5 s settling, 3 s out), Песок started at 25 s.
recipe_commands() { sleep 5; echo start; sleep 20; echo "limit 155"; echo start; sleep 40; }
draw "$out_dir/panel-recipe-$size.png" "$run" 27500 recipe_commands --dose 100 --residual 0.5 \
  --fill-rate 10 --limit 120
