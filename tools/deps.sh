#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when missing.
# Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

ormik_packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  qt6-serialbus-dev
  libqt6sql6-sqlite libsqlite3-dev libmosquitto-dev libssl-dev libpq-dev
  fonts-dejavu-core qt6-translations-l10n
)

# The sanitizer and fuzz builds of the test command: clang with libFuzzer and its
# sanitizer runtimes.
ormik_sanitize_packages=(
  clang libclang-rt-14-dev
)

# The soak and benchmark runs: Google Benchmark, gnuplot for the soak plot.
ormik_measure_packages=(
  libbenchmark-dev gnuplot-nox
)

# Tests only: the plant network's broker, which its tests start themselves, its
# command-line clients and openssl for the TLS test's certificates; pdftotext and pdftoppm
# to read the shift report's PDF back; a Modbus TCP client (pymodbus, which needs
# serial-asyncio to import, and mbpoll) to read the register map as a SCADA system would;
# PostgreSQL's server programs (initdb, pg_ctl) and psql for the plant database's tests,
# which make and start servers of their own.
ormik_test_packages=(
  mosquitto mosquitto-clients openssl poppler-utils
  python3-pymodbus python3-serial-asyncio mbpoll
  postgresql
)

# Building the Debian package (tools/package.sh only): dpkg-shlibdeps in dpkg-dev computes
# the package's dependencies; CPack finds the programs to give it with `file`.
ormik_package_packages=(
  dpkg-dev file
)

ormik_install_missing() {
  local missing=()
  local pkg
  for pkg in "${ormik_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Debian's postgresql would make a cluster of the system's and start it (or fail to, on a
  # machine without systemd); the tests make their own servers: none is made.
  if [[ " ${missing[*]} " == *" postgresql "* ]] && [ ! -e /etc/postgresql-common/createcluster.d/ormik.conf ]; then
    $sudo mkdir -p /etc/postgresql-common/createcluster.d
    echo "create_main_cluster = false" | $sudo tee /etc/postgresql-common/createcluster.d/ormik.conf >/dev/null
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The operators' machines run a Russian locale; the simulator and end-to-end tests run under
# it too. Generates ru_RU.UTF-8 when the system lacks it.
ormik_ensure_russian_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && return 0
  ormik_install_missing locales
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "ru_RU.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
}

# Builds the given targets into the measurement build (ORMIK_PROOF_BUILD, default
# build-proof/) after installing what the measurements need; sets `build` to its folder.
ormik_proof_build() {
  ormik_install_missing "${ormik_measure_packages[@]}"
  build=${ORMIK_PROOF_BUILD:-build-proof}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORMIK_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j 2 --target "$@"
}
