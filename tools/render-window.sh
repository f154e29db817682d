#!/usr/bin/env bash
# Draws the console window into PNG files without a display:
#   tools/render-window.sh [OUTPUT_DIR]     (default: out/)
#   window.png           right after start, maximised (on an 800 x 800 offscreen screen)
#   window-restored.png  right after start, restored: 562 x 478, with its horizontal scroll bar
#   window-sim.png       after running 4 s against the bundled controller simulator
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
cmake --build "$build_dir" -j "$jobs" --target ormik_render_window ormik-sim >/dev/null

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
