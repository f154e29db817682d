#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Installs missing packages first.
#   1. the normal build and every test (build/);
#   2. the Debian package built from build/ and checked (tools/package.sh);
#   3. the console, link, program, journal, trend, view, report, sealing, plant database and
#      plant overview tests again with AddressSanitizer and UBSan (build-sanitize/), less
#      those whose point is real time (label "realtime"): the sanitizers slow the program
#      down, and those run once, in step 1;
#   4. a bounded libFuzzer run over the console on its fakes, sanitizers on (build-fuzz/).
# Any failure, sanitizer report or fuzzer finding stops the run with a non-zero status.
# ORMIK_FUZZ_SECONDS sets the length of the fuzz run (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ormik_install_missing "${ormik_sanitize_packages[@]}" "${ormik_test_packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2
# Most tests wait on a simulator's line, a broker or a child process, and use little of a
# core: three run at a time on two cores (the line's timing test alone, RUN_SERIAL).
test_jobs=$((jobs + 1))
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
# Each stage's heading says how long the run has taken so far, and the run's last lines
# list them again, passed or not, so that a slow CI run shows where its time went.
stages=""
stage() {
  local line="== $1 == ($((SECONDS / 60)) min $((SECONDS % 60)) s into the run)"
  stages+="$line"$'\n'
  echo "$line"
}
trap 'rm -rf "$logs"; printf "%s" "$stages"; stage "end"' EXIT

# Runs ctest and keeps its output, so that the closing line can add every run up.
run_ctest() {
  local name=$1
  shift
  ctest --output-on-failure "$@" 2>&1 | tee "$logs/$name.log"
}

stage "build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
LC_ALL=C.UTF-8 run_ctest main --test-dir build -j "$test_jobs"

stage "simulator, end-to-end and journal tests under a Russian locale"
ormik_ensure_russian_locale
# Real-time tests (label "realtime": line timing, the journal's kill and fault tests) run
# once, above.
for dir in sim e2e journal; do
  LC_ALL=ru_RU.UTF-8 run_ctest "ru-$dir" --test-dir "build/tests/$dir" -LE realtime -j "$test_jobs"
done

stage "the Debian package"
bash tools/package.sh | tee "$logs/package.txt"

stage "console, link and journal tests under AddressSanitizer and UBSan"
# Only our code is instrumented; Qt is linked as installed. Built with clang: g++ 12 with
# -fsanitize=bounds miscompiles calls through pointers to member functions taken from an
# array (the console tests' data tables), so its runs fail where the code is right.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORMIK_ADDRESS_SANITIZE=ON -DORMIK_UB_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
for dir in console platform e2e app journal trend alarms view report network modbus orders seal roles software plantdb plant; do
  [ -f "build-sanitize/tests/$dir/CTestTestfile.cmake" ] || continue
  run_ctest "sanitize-$dir" --test-dir "build-sanitize/tests/$dir" -LE realtime -j "$jobs"
done

stage "bounded fuzz run of the console"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORMIK_WITH_QT=OFF -DORMIK_BUILD_FUZZ=ON -DORMIK_ADDRESS_SANITIZE=ON -DORMIK_UB_SANITIZE=ON \
  -DORMIK_FUZZ_SECONDS="${ORMIK_FUZZ_SECONDS:-60}"
cmake --build build-fuzz -j "$jobs"
run_ctest fuzz --test-dir build-fuzz -V

# Every run above passed, or this line would not be reached. A test counts as skipped when
# something in it skipped (QSKIP: no pseudo-terminal, running as root) and nothing failed;
# ctest lists those as "(Skipped)".
total=$(sed -nE 's/.* tests failed out of ([0-9]+)$/\1/p' "$logs"/*.log | awk '{n += $1} END {print n + 0}')
skipped=$(cat "$logs"/*.log | awk '/\(Skipped\)$/ {n++} END {print n + 0}')
package=$(sed -nE 's/^package: ([0-9]+) passed.*/\1/p' "$logs/package.txt")
names=$(cat "$logs"/*.log | sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \(Skipped\)$/\1/p' | sort -u | paste -sd, -)
echo "Total: $((total - skipped + package)) passed, 0 failed, $skipped skipped${names:+ ($names)}"
