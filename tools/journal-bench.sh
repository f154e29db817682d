#!/usr/bin/env bash
# The journal's measurements: time from Append to disk, the size of a year, the export of
# 200 000 batches, and the tick with the journal on against off under an event storm.
#   bash tools/journal-bench.sh [--seconds N] [--rounds N] [--out DIR]   (30, 2, out/journal-bench)
# Builds build-proof/ first (see deps.sh); writes DIR/report.txt.
source "$(dirname "$0")/bench-common.sh"
seconds=30
rounds=2
out=out/journal-bench
bench_options "$0 [--seconds N] [--rounds N] [--out DIR]" seconds rounds out -- "$@"
bench_build ormik_journal_bench ormik_journal_tick_bench ormik-sim ormik-console
bench_out

{
  echo "Journal: writing, size, export"
  echo
  "$root/$build/bench/ormik_journal_bench" --dir "$work"
  # The export as the operator runs it, timed by the shell: wall clock and CPU.
  /usr/bin/env time -f "| ormik-console --export batches (200 000 records): wall / user / system | %e / %U / %S s |" \
    "$console_bin" --export batches --journal "$work/batches.sqlite" \
    --from 2025-01-01 --to 2027-12-31 --out "$work/cli.csv" 2>&1
  echo
  echo "Tick with the journal on and off, under an event storm ($seconds s a round)"
  echo
  "$root/$build/bench/ormik_journal_tick_bench" --seconds "$seconds" --rounds "$rounds"
} | tee "$out/report.txt"
