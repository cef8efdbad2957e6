#!/usr/bin/env bash
# Makes the Debian packages vortanel_VERSION_ARCH.deb (the game) and
# vortanel-tools_VERSION_ARCH.deb (kravtool), and the source tarball
# vortanel-VERSION.tar.gz of the checked-out commit: installs what is
# missing, configures a build for Debian's layout of games (launchers in
# /usr/games, programs in /usr/lib/games/vortanel, data in
# /usr/share/games/vortanel) with Debian's build flags, builds it and packs
# the install target with CPack. Also draws the screenshots that the
# AppStream file names when a home page is configured (for the home page's
# screenshots/ folder) into screenshots/ of the build. Prints the paths of
# the packages and the tarball.
#   ./package.sh            into build-deb/
#   BUILD_DIR=DIR ./package.sh
#   KRAV_HOMEPAGE=https://... KRAV_APP_ID=... ./package.sh   for a project with a home
#   DEB_BUILD_OPTIONS=nostrip ./package.sh                   programs with their symbols
# Two runs from one commit give the same bytes: every time in the packages
# is the top changelog entry's (SOURCE_DATE_EPOCH), and the compilers
# record the source and build folders by names of their own.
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
mkdir -p "$BUILD_DIR"
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$ROOT/install/changelog" -S Timestamp)}"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# Debian's flags, asked for in the source folder (they map the folder they
# are asked in to "."), and the build folder mapped likewise: the folders as
# the compilers record them, in the debugging information that nostrip
# keeps and in what is left of file names.
cd "$ROOT"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAV_LAYOUT=debian -DCMAKE_INSTALL_PREFIX=/usr
  -DKRAV_BUILD_TESTS=OFF -DKRAV_BUILD_BENCH=OFF
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$BUILD_DIR=build"
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
[ -n "${KRAV_HOMEPAGE+set}" ] && options+=(-DKRAV_HOMEPAGE="$KRAV_HOMEPAGE")
[ -n "${KRAV_APP_ID:-}" ] && options+=(-DKRAV_APP_ID="$KRAV_APP_ID")
krav_build "$BUILD_DIR" "${options[@]}"
cd "$BUILD_DIR"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' CMakeCache.txt)"
rm -f vortanel_*.deb vortanel-tools_*.deb vortanel-*.tar.gz
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }

# The source tarball: the checked-out commit as git holds it (what is not
# committed is not in it), in the folder vortanel-VERSION/.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$ROOT" archive --format=tar.gz --prefix="vortanel-$version/" -o "$BUILD_DIR/vortanel-$version.tar.gz" HEAD
  [ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] ||
    echo "package.sh: vortanel-$version.tar.gz holds the last commit, without the changes not yet committed" >&2
else
  echo "package.sh: not a git checkout, so no source tarball" >&2
fi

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
ls "$BUILD_DIR"/vortanel_*.deb "$BUILD_DIR"/vortanel-tools_*.deb
ls "$BUILD_DIR"/vortanel-*.tar.gz 2>/dev/null || true
