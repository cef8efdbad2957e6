#!/usr/bin/env bash
# Makes the Debian package vortanel_VERSION_ARCH.deb: installs what is
# missing, configures a build for Debian's layout of games (launchers in
# /usr/games, programs in /usr/lib/games/vortanel, data in
# /usr/share/games/vortanel) with Debian's build flags, builds it and packs
# the install target with CPack. Prints the package's path.
#   ./package.sh            into build-deb/
#   BUILD_DIR=DIR ./package.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
. "$ROOT/scripts/setup.sh"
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
ls "$BUILD_DIR"/vortanel_*.deb
