#!/usr/bin/env bash
# What sealing costs, measured alternated: the journal written as the console writes it
# (a batch every 100 ms tick, ten times a scale's rate) without a sealer (B) and with one
# (A), A B A B ..., each run a whole process timed by /usr/bin/time; the sealer runs beside
# as the service does, and its own CPU is read from /proc around each A run.
#   bash tools/seal-bench.sh [--seconds N] [--rounds N] [--out DIR]   (20, 4, out/seal-bench)
# Builds build-proof/ first (see deps.sh); writes DIR/report.txt: the medians of each side
# and A/B.
source "$(dirname "$0")/bench-common.sh"
seconds=20
rounds=4
out=out/seal-bench
bench_options "$0 [--seconds N] [--rounds N] [--out DIR]" seconds rounds out -- "$@"
bench_build ormik_seal_bench ormik-sealer
bench_out
bench_bin=$root/$build/bench/ormik_seal_bench
sealer_bin=$root/$build/sealer/ormik-sealer

"$sealer_bin" --state "$work/state" --socket "$work/sock" 2>"$work/sealer.log" &
sealer_pid=$!
bench_track "$sealer_pid"
bench_wait_for "$work/sock"

# run NAME ROUND [ARGS...]: one run's figures, with the whole process's, in $work/NAME.ROUND.
run() {
  local name=$1 round=$2
  shift 2
  local before after
  before=$(cpu_ns "$sealer_pid")
  /usr/bin/env time -f "process_wall_s %e
process_user_s %U
process_system_s %S
process_peak_kb %M" -o "$work/$name.$round.time" "$bench_bin" --seconds "$seconds" "$@" >"$work/$name.$round"
  after=$(cpu_ns "$sealer_pid")
  cat "$work/$name.$round.time" >>"$work/$name.$round"
  echo "sealer_cpu_ms $(( (after - before) / 1000000 ))" >>"$work/$name.$round"
  bench_alive
}
for round in $(seq "$rounds"); do
  run A "$round" --sealer "$work/sock"
  run B "$round"
done

# The median of each figure over the rounds, each side, and A/B.
{
  echo "Sealing's cost, $rounds rounds of $seconds s each way, alternated A B A B (medians)"
  echo
  echo "| measure | A: sealed | B: no sealer | A/B |"
  echo "|---|---|---|---|"
  python3 - "$work" "$rounds" <<'PY'
import statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
def figures(side):
    runs = []
    for r in range(1, rounds + 1):
        with open(f"{work}/{side}.{r}") as f:
            runs.append(dict((k, float(v)) for k, v in (line.split() for line in f if line.strip())))
    return {k: statistics.median(run[k] for run in runs) for k in runs[0]}
a, b = figures("A"), figures("B")
for name in a:
    ratio = f"{a[name] / b[name]:.2f}" if b.get(name) else "—"
    print(f"| {name} | {a[name]:.3f} | {b[name]:.3f} | {ratio} |")
PY
} | tee "$out/report.txt"
