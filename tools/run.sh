#!/usr/bin/env bash
# Runs the console.
#   tools/run.sh                       builds if needed, starts the controller simulator on a
#                                      pseudo-terminal and the console connected to it; type
#                                      simulator commands (help, start, alarm 5, ...) here
#   tools/run.sh --port /dev/ttyUSB0   builds if needed and runs the console on that device
# Other arguments go to the console (see ormik-console --help).
# ORMIK_BUILD_DIR names the build directory (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ormik_install_missing

build_dir=${ORMIK_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ -f "$build_dir/CMakeCache.txt" ] || cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$jobs" --target ormik-console ormik-sim
console="$build_dir/app/ormik-console"
sim="$build_dir/sim/ormik-sim"

port_named=0
for arg in "$@"; do
  case $arg in --port | --port=* | --help | -h) port_named=1 ;; esac
done
if [ "$port_named" -eq 1 ]; then
  exec "$console" "$@"
fi

link_dir=$(mktemp -d)
link="$link_dir/ttySIM"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$link_dir"
}
trap cleanup EXIT

# The simulator reads its commands from this terminal while the console runs.
"$sim" --link "$link" 0<&0 &
sim_pid=$!
sim_gone() {
  local status=0
  kill -0 "$sim_pid" 2>/dev/null && return 1
  wait "$sim_pid" || status=$?
  sim_pid=""
  echo "run.sh: the simulator ended at start (status $status); see its message above" >&2
  return 0
}
for _ in $(seq 50); do
  [ -e "$link" ] && break
  sim_gone && exit 1
  sleep 0.1
done
[ -e "$link" ] || { echo "run.sh: the simulator did not create $link" >&2; exit 1; }
# A simulator that made the link and failed just after leaves a dead end behind it.
sleep 0.2
sim_gone && exit 1
echo "run.sh: console on $link; type simulator commands here ('help' lists them)"
"$console" --port "$link" "$@"
