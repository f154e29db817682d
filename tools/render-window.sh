#!/usr/bin/env bash
# Draws the console window into PNG files without a display:
#   tools/render-window.sh [OUTPUT_DIR]     (default: out/)
#   window.png           right after start, maximised (on an 800 x 800 offscreen screen)
#   window-restored.png  right after start, restored: 562 x 478, with its horizontal scroll bar
#   window-sim.png       after running 4 s against the bundled controller simulator
#   window-side.png      maximised on a 1280 x 1024 screen: the trend and the journal beside
#                        the form, from a fixture journal of a day shift (eight hours shown)
#   trend-alarm-1280x1024.png, trend-alarm-1920x1080.png
#                        maximised on those screens: the trend up to now (ten minutes, an
#                        hour), alarm 3 standing for the last 80 s with no weight since
#   side-alarms-WxH.png, side-actions-WxH.png
#                        maximised on 1280 x 1024 and 1920 x 1080: the alarm list (alarm 5
#                        cleared and not acknowledged, alarm 8 standing) above the trend, the
#                        alarms tab and the actions tab (who did what)
#   f2-window-WxH.png    the side area's own window (F2) beside a restored console window
#   link-down-WxH.png    maximised on both screens: 3 s of polling the simulator, then 8 s of
#                        silence: the values grey, "Нет ответа 7 с", alarm 8 standing
#   dosing-WxH.png       maximised on both screens: 45 s of polling the simulator while it doses
#   report-page.png      the first page of that shift's report (ormik-console --report)
# ORMIK_BUILD_DIR names the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ormik_install_missing

out_dir=${1:-out}
mkdir -p "$out_dir"
build_dir=${ORMIK_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$jobs" \
  --target ormik_render_window ormik-sim ormik-console ormik_fixture_journal >/dev/null

export QT_QPA_PLATFORM=offscreen
render="$build_dir/tools/render/ormik_render_window"
"$render" "$out_dir/window.png"
"$render" "$out_dir/window-restored.png" --restored

link_dir=$(mktemp -d)
"$build_dir/sim/ormik-sim" --link "$link_dir/ttySIM" </dev/null >"$link_dir/sim.log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$link_dir"' EXIT
for _ in $(seq 50); do [ -e "$link_dir/ttySIM" ] && break; sleep 0.1; done
"$render" "$out_dir/window-sim.png" --port "$link_dir/ttySIM" --run-ms 4000

# The side area, on a screen wide enough for it.
"$build_dir/tests/view/ormik_fixture_journal" "$link_dir/journal-ttyUSB0.sqlite" --recent
printf '{"screens":[{"name":"wide","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"dpr":1}]}\n' \
  >"$link_dir/wide.json"
QT_QPA_PLATFORM="offscreen:configfile=$link_dir/wide.json" \
  "$render" "$out_dir/window-side.png" --journal "$link_dir/journal-ttyUSB0.sqlite" --trend-minutes 480

# The trend over a standing alarm with no weight since it began (a gap) on the two screens the
# console is used on: ten minutes in view on the smaller, an hour on the larger.
"$build_dir/tests/view/ormik_fixture_journal" "$link_dir/journal-alarm.sqlite" --recent \
  --standing-alarm
for shot in 1280x1024:10 1920x1080:60; do
  size=${shot%:*}
  printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"dpr":1}]}\n' \
    "${size%x*}" "${size#*x}" >"$link_dir/$size.json"
  QT_QPA_PLATFORM="offscreen:configfile=$link_dir/$size.json" \
    "$render" "$out_dir/trend-alarm-$size.png" --journal "$link_dir/journal-alarm.sqlite" \
    --trend-minutes "${shot#*:}"
done

# The alarm list, the tabs and the F2 window on both screens.
for size in 1280x1024 1920x1080; do
  printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"dpr":1}]}\n' \
    "${size%x*}" "${size#*x}" >"$link_dir/$size.json"
  screen="offscreen:configfile=$link_dir/$size.json"
  QT_QPA_PLATFORM="$screen" "$render" "$out_dir/side-alarms-$size.png" \
    --journal "$link_dir/journal-ttyUSB0.sqlite" --trend-minutes 60 --alarms open --tab 1
  QT_QPA_PLATFORM="$screen" "$render" "$out_dir/side-actions-$size.png" \
    --journal "$link_dir/journal-ttyUSB0.sqlite" --trend-minutes 480 --alarms acknowledged --tab 2
  QT_QPA_PLATFORM="$screen" "$render" "$out_dir/f2-window-$size.png" \
    --journal "$link_dir/journal-ttyUSB0.sqlite" --trend-minutes 60 --alarms open --own-window
done

# The link down: the simulator answers for 3 s, then falls silent (its command "silence on").
for size in 1280x1024 1920x1080; do
  screen="offscreen:configfile=$link_dir/$size.json"
  rm -f "$link_dir/ttyQUIET"
  (sleep 3; echo "silence on"; sleep 12) |
    "$build_dir/sim/ormik-sim" --link "$link_dir/ttyQUIET" >"$link_dir/quiet.log" 2>&1 &
  quiet_pid=$!
  for _ in $(seq 50); do [ -e "$link_dir/ttyQUIET" ] && break; sleep 0.1; done
  QT_QPA_PLATFORM="$screen" "$render" "$out_dir/link-down-$size.png" --port "$link_dir/ttyQUIET" \
    --run-ms 11000 --journal "$link_dir/journal-ttyUSB0.sqlite" --trend-minutes 60 --alarms live \
    --tab 1
  kill "$quiet_pid" 2>/dev/null || true
  wait "$quiet_pid" 2>/dev/null || true
done

# Dosing: the simulator started at once, 45 s of polling while it fills and empties, into a
# journal of its own, so that the trend and the tabs show what this run dosed.
for size in 1280x1024 1920x1080; do
  screen="offscreen:configfile=$link_dir/$size.json"
  rm -f "$link_dir/ttyDOSE"
  "$build_dir/sim/ormik-sim" --link "$link_dir/ttyDOSE" --do start </dev/null \
    >"$link_dir/dose.log" 2>&1 &
  dose_pid=$!
  for _ in $(seq 50); do [ -e "$link_dir/ttyDOSE" ] && break; sleep 0.1; done
  QT_QPA_PLATFORM="$screen" "$render" "$out_dir/dosing-$size.png" --port "$link_dir/ttyDOSE" \
    --run-ms 45000 --record "$link_dir/journal-dose-$size.sqlite" --trend-minutes 10
  kill "$dose_pid" 2>/dev/null || true
  wait "$dose_pid" 2>/dev/null || true
done

# A report page: the fixture's shift of 2026-12-15.
mkdir -p "$link_dir/report"
"$build_dir/tests/view/ormik_fixture_journal" "$link_dir/report/journal-ttyUSB0.sqlite"
"$build_dir/app/ormik-console" --report --from "2026-12-15 08:00" --to "2026-12-15 20:00" \
  --journal "$link_dir/report/journal-ttyUSB0.sqlite" --out "$out_dir/report.pdf"
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$out_dir/report.pdf" "$out_dir/report-page"
