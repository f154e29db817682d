#!/usr/bin/env bash
# Draws the console window as it looks right after start into PNG files, without a display:
#   tools/render-window.sh [OUTPUT_DIR]     (default: out/)
# writes window.png (maximised, on an 800 x 800 offscreen screen) and window-restored.png
# (the restored 562 x 478 client area, with its horizontal scroll bar).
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
cmake --build "$build_dir" -j "$jobs" --target ormik_render_window >/dev/null

export QT_QPA_PLATFORM=offscreen
"$build_dir/ui/ormik_render_window" "$out_dir/window.png"
"$build_dir/ui/ormik_render_window" "$out_dir/window-restored.png" --restored
