#!/usr/bin/env bash
# Sets everything up and runs all tests: installs what is missing, builds,
# runs the whole suite with CTest, then builds the web bundle and tests it in
# headless Chromium (skipped in a sanitizer run, or with KRAV_WEB=0).
# Arguments go to ctest: ./test.sh -LE slow leaves out the slow suites.
# KRAV_EXTRA_PACKAGES names more Debian packages to install (a compiler).
set -euo pipefail
ROOT="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
. "$ROOT/scripts/setup.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
krav_install_missing ${KRAV_EXTRA_PACKAGES:-}
krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cd "$BUILD_DIR"
# Tests run without a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" KRAV_MESSAGE_BOX=0
ctest --output-on-failure -j"$(nproc)" "$@"

# The web bundle in headless Chromium, compared with the headless host's
# frames from this build's kravtool.
if krav_web_wanted; then
  WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"
  krav_install_web_tests
  krav_build_web "$WEB_BUILD_DIR"
  echo "Web tests (headless Chromium)"
  KRAVTOOL="$BUILD_DIR/kravtool" KRAV_WEB_SITE="$WEB_BUILD_DIR/site" node "$ROOT/tests/web/browser.test.mjs"
  KRAVTOOL="$BUILD_DIR/kravtool" KRAV_WEB_SITE="$WEB_BUILD_DIR/site" node "$ROOT/tests/web/replay.test.mjs"
else
  echo "Web tests skipped (sanitizer run or KRAV_WEB=0)"
fi
