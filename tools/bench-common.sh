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

# A PostgreSQL server of the script's own in $work/pg, on 127.0.0.1 at a free port, its
# superuser postgres trusted there, stopped on exit (run as root, it runs as nobody: initdb
# refuses root). Extra server options (-c name=value) follow. Sets pg_port, pg_bin and
# pg_as_server (the prefix that runs a program as the server's user), and psql_super (the
# superuser's psql, arguments after it).
bench_start_postgres() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  pg_as_server=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"
    pg_as_server=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  mkdir -p "$work/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$work/pg"
  chmod 700 "$work/pg"
  pg_port=$(bench_free_port)
  "${pg_as_server[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U postgres -A trust -E UTF8 --locale=C \
    >"$work/initdb.log"
  "${pg_as_server[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w -o \
    "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories=$work/pg $*" \
    start >/dev/null
  bench_postgres_started=1
  psql_super=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U postgres)
}

# Stops the server bench_start_postgres started, if it did.
bench_stop_postgres() {
  [ -n "${bench_postgres_started:-}" ] || return 0
  "${pg_as_server[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null
}

# bench_alternate RUNS "COMMAND A" "COMMAND B": runs the two whole commands in turn, A B A B
# ..., RUNS times each after one warm-up pair, each timed by /usr/bin/time; prints a row per
# pair (CPU seconds, user + system, of A and of B, and A / B), then the medians of each
# side's CPU, wall time and peak memory and of the ratio taken pair by pair. A command that
# fails stops the script. The commands are split as the shell splits words.
bench_alternate() {
  local runs=$1 a=$2 b=$3 pair side
  local -a cpu_a=() cpu_b=() ratios=() wall_a=() wall_b=() mem_a=() mem_b=()
  bench_time_one() {  # one run into $work/alternate.one: "cpu wall peak_mib"
    if ! /usr/bin/time -f "%U %S %e %M" -o "$work/alternate.time" $1 >/dev/null \
      2>>"$work/alternate.log"; then
      echo "failed: $1" >&2
      tail -n 20 "$work/alternate.log" >&2
      exit 1
    fi
    awk 'END {printf "%.3f %.3f %.1f\n", $1 + $2, $3, $4 / 1024}' "$work/alternate.time" \
      >"$work/alternate.one"
  }
  bench_median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
    printf "%.3f\n", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
  bench_time_one "$a"
  bench_time_one "$b"
  echo "| pair | A CPU s | B CPU s | A / B |"
  echo "|---|---|---|---|"
  for pair in $(seq "$runs"); do
    bench_time_one "$a"
    read -r ca wa ma <"$work/alternate.one"
    bench_time_one "$b"
    read -r cb wb mb <"$work/alternate.one"
    cpu_a+=("$ca") cpu_b+=("$cb") wall_a+=("$wa") wall_b+=("$wb") mem_a+=("$ma") mem_b+=("$mb")
    ratios+=("$(awk -v a="$ca" -v b="$cb" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')")
    echo "| $pair | $ca | $cb | ${ratios[-1]} |"
  done
  echo
  echo "A = $a"
  echo "B = $b"
  echo "medians of $runs pairs, A B A B after a warm-up pair, whole processes:"
  echo "  CPU s:        A $(bench_median "${cpu_a[@]}"), B $(bench_median "${cpu_b[@]}")"
  echo "  wall s:       A $(bench_median "${wall_a[@]}"), B $(bench_median "${wall_b[@]}")"
  echo "  peak MiB:     A $(bench_median "${mem_a[@]}"), B $(bench_median "${mem_b[@]}")"
  echo "  CPU A / B:    $(bench_median "${ratios[@]}") (pairs $(printf '%s\n' "${ratios[@]}" |
    sort -n | head -1) to $(printf '%s\n' "${ratios[@]}" | sort -n | tail -1))"
}
