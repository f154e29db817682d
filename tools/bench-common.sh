# The preamble the bench and soak scripts share (source it from the script, which must
# live in tools/): options, the build, the output and work folders, the simulator, the
# processes to end and their liveness, CPU and memory readings.
#
#   source "$(dirname "$0")/bench-common.sh"
#   seconds=60 out=out/x                              # the defaults
#   bench_options "$0 [--seconds N] [--out DIR]" seconds out -- "$@"
#   bench_build ormik-console ormik-sim               # sets build, console_bin, sim_bin
#   bench_out                                         # makes $out absolute
#   bench_start_sim NAME [--in FILE] [--log FILE] [SIMULATOR ARGUMENTS...]
#
# Everything started through bench_track (the simulators are) is ended on exit, and the
# work folder ($work) removed; a script's own clean-up goes in a function bench_on_exit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
bench_pids=()

bench_cleanup() {
  if declare -F bench_on_exit >/dev/null; then bench_on_exit || true; fi
  local pid
  for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap bench_cleanup EXIT

# bench_options USAGE NAME... -- ARGUMENTS...: --NAME VALUE sets the shell variable NAME
# (dashes as underscores), whose default the script set before; anything else prints the
# usage and exits 2.
bench_options() {
  local usage=$1
  shift
  local names=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    names+=("$1")
    shift
  done
  shift
  while [ $# -gt 0 ]; do
    local name taken=""
    for name in "${names[@]}"; do
      if [ "$1" = "--$name" ] && [ $# -ge 2 ]; then
        printf -v "${name//-/_}" '%s' "$2"
        taken=1
        shift 2
        break
      fi
    done
    [ -n "$taken" ] || { echo "usage: $usage" >&2; exit 2; }
  done
}

# Builds the targets in the measurement build (build-proof/, or ORMIK_PROOF_BUILD).
bench_build() {
  source "$root/tools/deps.sh"
  ormik_proof_build "$@"
  console_bin=$root/$build/app/ormik-console
  sim_bin=$root/$build/sim/ormik-sim
}

bench_out() {
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
}

bench_track() { bench_pids+=("$@"); }

# Waits up to 5 s for a file (a simulator's link) to appear.
bench_wait_for() {
  local _
  for _ in $(seq 50); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "$(basename "$0"): $1 did not appear" >&2
  exit 1
}

# A simulator on the link $work/NAME.tty, its standard input from FILE (default
# /dev/null), its log (--verbose: a line per request answered) in FILE (default
# $work/NAME.sim.log). Sets sim_pid.
bench_start_sim() {
  local name=$1 input=/dev/null log=""
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      --in) input=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      *) break ;;
    esac
  done
  log=${log:-$work/$name.sim.log}
  "$sim_bin" --link "$work/$name.tty" --verbose "$@" <"$input" 2>"$log" >/dev/null &
  sim_pid=$!
  bench_track "$sim_pid"
  bench_wait_for "$work/$name.tty"
}

# Simulators on the links $work/tty-NAME.tty, one per NAME, each dosing quick batches with an
# alarm reply every 2 s: the same work for the consoles a cost benchmark compares.
bench_dosing_sims() {
  local side
  for side in "$@"; do
    mkfifo "$work/feed-$side"
    (echo start; while sleep 2; do echo "alarm-once 3"; done) >"$work/feed-$side" &
    bench_track $!
    bench_start_sim "tty-$side" --in "$work/feed-$side" --log /dev/null --dose 4 --residual 0.5 \
      --fill-rate 10 --empty-rate 20 --settle-ms 200
  done
}

# A TCP port free on 127.0.0.1 just now.
bench_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Fails when a tracked process has died (a dead one leaves no /proc entry or a zombie).
bench_alive() {
  local pid
  for pid in "${bench_pids[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ]; then
      echo "$(basename "$0"): process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)) is gone" >&2
      tail -n 5 "$work"/*.log >&2 || true
      exit 1
    fi
  done
}

# Time on a CPU in nanoseconds, all the process's threads (the scheduler's own count: clock
# ticks of 10 ms are too coarse for the half second a minute a console takes).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%d\n", ns}'; }
# User and system time in clock ticks, "user system".
cpu_ticks() { awk '{print $14, $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
