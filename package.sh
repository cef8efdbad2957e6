#!/usr/bin/env bash
# Makes the Debian package vortanel_VERSION_ARCH.deb: installs what is
# missing, configures a build for Debian's layout of games (launchers in
# /usr/games, programs in /usr/lib/games/vortanel, data in
# /usr/share/games/vortanel) with Debian's build flags, builds it and packs
# the install target with CPack. Also draws the screenshots that the
# AppStream file names (for the home page's screenshots/ folder) into
# screenshots/ of the build. Prints the package's path.
#   ./package.sh            into build-deb/
#   BUILD_DIR=DIR ./package.sh
#   ./package.sh web        the web site as build-web/vortanel-web-VERSION.zip
#                           (WEB_BUILD_DIR=DIR for another build folder): its
#                           files at the top, for any folder of a static host
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
. "$ROOT/scripts/setup.sh"

if [ "${1:-}" = "web" ]; then
  krav_install_web
  WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"
  krav_build_web "$WEB_BUILD_DIR"
  version="$(sed -n 's/^project(vortanel VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
  zip="$WEB_BUILD_DIR/vortanel-web-$version.zip"
  rm -f "$zip"
  cd "$WEB_BUILD_DIR/site"
  # The files this build made (a folder used by earlier builds may hold
  # others), with their compressed copies.
  files="$(sed -n 's/^ *"\([^"]*\)": [0-9]*,\{0,1\}$/\1/p' vortanel-build.js) vortanel-build.js vortanel-sw.js"
  list=""
  for f in $files; do
    list="$list $f"
    for c in "$f.br" "$f.gz"; do [ -f "$c" ] && list="$list $c"; done
  done
  # shellcheck disable=SC2086
  zip -q -X "$zip" $list
  ls "$zip"
  exit 0
fi
BUILD_DIR="${BUILD_DIR:-$ROOT/build-deb}"
krav_install_missing
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAV_LAYOUT=debian -DCMAKE_INSTALL_PREFIX=/usr \
  -DKRAV_BUILD_TESTS=OFF -DKRAV_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cd "$BUILD_DIR"
rm -f vortanel_*.deb
cpack -G DEB >cpack.log || { cat cpack.log >&2; exit 1; }
# The screenshots: the title, the records and a flight, from a headless
# run, enlarged three times.
shots="$BUILD_DIR/screenshots"
rm -rf "$shots" "$BUILD_DIR/screenshot-run"
mkdir -p "$shots" "$BUILD_DIR/screenshot-run"
cp "$ROOT"/data/* "$BUILD_DIR/screenshot-run/"
printf '5 shot title.txt\n20 shot records.txt\n30 key SPACE\n37 key SPACE\n41 key UP x10 every 0.2\n44 shot flight.txt\n' \
  >"$BUILD_DIR/screenshot-run/keys"
./kravtool run --dir "$BUILD_DIR/screenshot-run" --keys "$BUILD_DIR/screenshot-run/keys" --until 45 \
  --shots "$BUILD_DIR/screenshot-run" >/dev/null
for shot in title records flight; do
  ./kravtool picture "$BUILD_DIR/screenshot-run/$shot.txt" --png "$shots/$shot.png" --zoom 3 >/dev/null
done
ls "$BUILD_DIR"/vortanel_*.deb
