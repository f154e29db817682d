#!/usr/bin/env bash
# Builds the Debian package of the console into out/ and checks it: the files it holds
# (dpkg-deb -c), its computed dependencies, and the programs unpacked from it answering
# --version and --help. Installs what packaging needs (dpkg-dev for dpkg-shlibdeps, file).
# ORMIK_BUILD_DIR names the build folder (default: build); only the packaged targets are
# built. Ends with "package: N passed, 0 failed"; any failed check exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ormik_install_missing "${ormik_package_packages[@]}"

build=${ORMIK_BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j 2 --target ormik-console ormik-sim ormik-sealer ormik-plant ormik_icons >/dev/null

rm -rf "$build/package/deb"
if ! (cd "$build" && cpack -G DEB -B "$PWD/package/deb") >"$build/package/cpack.log" 2>&1; then
  cat "$build/package/cpack.log" >&2
  exit 1
fi
debs=("$build"/package/deb/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: no single .deb built" >&2; exit 1; }
mkdir -p out
deb="out/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
echo "package: $deb"

passed=0
failed=0
check() {  # check NAME COMMAND...: one line per check, the total at the end
  if "${@:2}"; then
    passed=$((passed + 1)); echo "  ok   $1"
  else
    failed=$((failed + 1)); echo "  FAIL $1"
  fi
}

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(
  ./usr/bin/ormik-console
  ./usr/bin/ormik-sim
  ./usr/bin/ormik-plant
  ./usr/bin/ormik-sealer
  ./usr/lib/systemd/system/ormik-sealer.service
  ./usr/share/applications/ormik-console.desktop
  ./usr/share/applications/ormik-plant.desktop
  ./usr/share/doc/ormik-console/README.md
  ./usr/share/doc/ormik-console/docs/ARCHITECTURE.md
  ./usr/share/doc/ormik-console/docs/journal.md
  ./usr/share/doc/ormik-console/docs/window-side-area.png
  ./usr/lib/ormik-console/libormik-mqtt.so
  ./usr/lib/ormik-console/libormik-modbus.so
  ./usr/lib/ormik-console/libormik-plantdb.so
  ./usr/share/doc/ormik-console/docs/plant-db.sql
  ./etc/ormik/roles.conf
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/ormik-console.png")
done
for file in "${expected[@]}"; do
  check "holds $file" grep -qxF "$file" <<<"$contents"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
check "dependencies computed from the libraries" grep -q "libqt6serialport6" <<<"$depends"
check "depends on Qt's platform plugins" grep -q "qt6-qpa-plugins" <<<"$depends"
check "depends on the SQLite driver that keeps the journal" grep -q "libqt6sql6-sqlite" <<<"$depends"
check "depends on libpq, which the plant database's module links" grep -q "libpq5" <<<"$depends"

# The journals' folder: made by the package's script, group ormik, setgid, no one else.
control=$(mktemp -d)
dpkg-deb -e "$deb" "$control"
check "the package runs a postinst script" test -x "$control/postinst"
check "postinst makes /var/lib/ormik 2770 for group ormik" \
  bash -c 'grep -q "chmod 2770 /var/lib/ormik" "$1" && grep -q "chown root:ormik /var/lib/ormik" "$1" &&
           grep -q "addgroup --system ormik" "$1"' _ "$control/postinst"
check "postinst is valid sh" sh -n "$control/postinst"
check "postinst makes the sealer's system user ormik-seal" \
  grep -q "adduser --system --group --no-create-home --home /var/lib/ormik-sealer ormik-seal" \
  "$control/postinst"
check "the package runs a prerm script that stops the sealer" \
  bash -c 'test -x "$1" && sh -n "$1" && grep -q "systemctl stop ormik-sealer.service" "$1"' _ \
  "$control/prerm"
check "postinst makes the roles' groups ormik-masters and ormik-admins" \
  bash -c 'grep -q "for group in ormik-masters ormik-admins" "$1" &&
           grep -q "addgroup --system \"\$group\"" "$1"' _ "$control/postinst"
check "dpkg keeps an edited roles.conf (a conffile)" grep -qxF /etc/ormik/roles.conf "$control/conffiles"
# Taken by the console only when root's and written by nobody else; the defaults commented.
check "roles.conf is root's, 0644" grep -qE '^-rw-r--r-- root/root .* \./etc/ormik/roles\.conf$' \
  <<<"$(dpkg-deb -c "$deb")"
rm -rf "$control"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# The unpacked programs, with settings files that cannot be the user's.
run() {
  env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$unpacked/config" XDG_CONFIG_DIRS="$unpacked/xdg" \
    "$unpacked/usr/bin/$@"
}
version=$(grep -oP 'project\(ormik_console VERSION \K[0-9.]+' CMakeLists.txt)
check "ormik-console --version says $version" \
  test "$(run ormik-console --version | head -n 1)" = "ormik-console $version"
# Its sums are those of the files installed: sha256sum agrees, the program and its three
# modules.
check "ormik-console --version's sums check with sha256sum -c" bash -c \
  'test "$(grep -c "  /" <<<"$1")" -eq 4 && sha256sum -c --strict --quiet <<<"$1"' \
  _ "$(run ormik-console --version | tail -n +3)"
check "ormik-console --help" grep -q "ormik-console \[--port DEVICE\]" <<<"$(run ormik-console --help)"
check "ormik-sim --help" grep -q "ormik-sim" <<<"$(run ormik-sim --help)"
check "ormik-plant --version says $version" \
  test "$(run ormik-plant --version)" = "ormik-plant $version"
check "ormik-plant --help" grep -q "ormik-plant --report --from" <<<"$(run ormik-plant --help)"
# A report needs the plant database: without one it is a usage error (2), and no file.
plant_report_refused() {
  run ormik-plant --report --from 2026-12-01 --to 2026-12-01 --pdf "$unpacked/r.pdf" >/dev/null 2>&1
  [ $? -eq 2 ] && [ ! -e "$unpacked/r.pdf" ]
}
check "ormik-plant --report without a database is a usage error" plant_report_refused
check "ormik-sealer --version says $version" \
  test "$(run ormik-sealer --version)" = "ormik-sealer $version"
# The service: its own user, its socket's and key's folders from systemd, and a unit that
# systemd itself finds sound (run on the unpacked program).
unit="$unpacked/usr/lib/systemd/system/ormik-sealer.service"
check "the sealer's unit runs as ormik-seal with its runtime and state folders" \
  bash -c 'grep -qx "User=ormik-seal" "$1" && grep -qx "RuntimeDirectory=ormik-sealer" "$1" &&
           grep -qx "StateDirectory=ormik-sealer" "$1" &&
           grep -qx "ExecStart=/usr/bin/ormik-sealer --state /var/lib/ormik-sealer --socket /run/ormik-sealer/socket" "$1"' \
  _ "$unit"
if command -v systemd-analyze >/dev/null; then
  sed "s|/usr/bin/ormik-sealer|$unpacked/usr/bin/ormik-sealer|" "$unit" >"$unpacked/ormik-sealer.service"
  check "systemd-analyze verify finds the sealer's unit sound" \
    bash -c 'test -z "$(systemd-analyze verify "$1" 2>&1)"' _ "$unpacked/ormik-sealer.service"
fi
# Installed, a scale's journal is the machine's: asked to check a journal that is not there,
# the unpacked program names the one in /var/lib/ormik.
check "installed, the journal is /var/lib/ormik's" grep -qF "/var/lib/ormik/journal-ttyS7.sqlite" \
  <<<"$(run ormik-console --verify-journal --port /dev/ttyS7 2>&1 || true)"
check "roles.conf has the defaults, commented" bash -c \
  'grep -qx "# masters = ormik-masters" "$1" && grep -qx "# admins = ormik-admins" "$1" &&
   ! grep -qvE "^(#.*)?$" "$1"' _ "$unpacked/etc/ormik/roles.conf"
check "the desktop entry starts ormik-console" \
  grep -qx "Exec=ormik-console" "$unpacked/usr/share/applications/ormik-console.desktop"
check "the plant's desktop entry starts ormik-plant" \
  grep -qx "Exec=ormik-plant" "$unpacked/usr/share/applications/ormik-plant.desktop"
if command -v desktop-file-validate >/dev/null; then
  for entry in ormik-console ormik-plant; do
    check "the desktop entry $entry is valid" \
      desktop-file-validate "$unpacked/usr/share/applications/$entry.desktop"
  done
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
