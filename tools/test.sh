#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ormik_install_missing

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure
