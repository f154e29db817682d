#!/usr/bin/env bash
# Benchmark: what a running production order costs the polling console. One run is a
# console polling a dosing simulator for N seconds with its journal and orders folder; in
# the "order" runs an autostart order of 12 kg batches runs the whole time (each batch
# stamped, judged and counted, the order's state shown on the panel of a maximised window on
# a 1280 x 1024 screen), in the "none" runs
# the folder is empty. They run in turn, A B A B, each timed by /usr/bin/time, and the CPU
# ratio is taken pair by pair; the figure is the whole run's CPU, console and simulator
# together.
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

run="bash $root/tools/bench-orders-run.sh"
{
  echo "What a running order costs ($(date -u +%Y-%m-%d), $(nproc) cores): A an order running, B none"
  bench_alternate "$runs" "$run order $console_bin $sim_bin $seconds" \
    "$run none $console_bin $sim_bin $seconds"
} | tee "$out/report.txt"
