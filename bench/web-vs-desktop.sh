#!/usr/bin/env bash
# The web build beside the desktop build, in one run: the desktop programs'
# CPU in a real window under Xvfb (bench/cpu-vs-peer.sh), then the web
# bundle's size and bytes on the wire, start-up times, the tab's CPU at
# device pixel ratio 1 and 3, the share of display frames in flight that
# bring a new picture and the sound's late deliveries in headless Chromium
# (bench/web_bench.mjs), and the CPU figures side by side.
#   bench/web-vs-desktop.sh [SECONDS]      (default 10 per phase)
# Builds what is missing (build/ and build-web/) and installs what it needs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-10}"
. "$ROOT/scripts/setup.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"
krav_install_missing
krav_install_web_tests
[ -x "$BUILD_DIR/kravtool" ] || KRAV_TARGETS="kravtool KRAV KRAV-SET" krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ -f "$WEB_BUILD_DIR/site/vortanel.wasm" ] || krav_build_web "$WEB_BUILD_DIR"

OUT="$(mktemp -d /tmp/krav-web-vs-desktop-XXXXXX)"
trap 'rm -rf "$OUT"' EXIT

echo "== The desktop build (KRAV_SCALE=${KRAV_SCALE:-2}, Xvfb) =="
# Its peer's window sometimes does not come up under Xvfb: a second try then.
for try in 1 2; do
  if BUILD_DIR="$BUILD_DIR" "$ROOT/bench/cpu-vs-peer.sh" "$SECONDS_EACH" | tee "$OUT/desktop.txt"; then break; fi
  [ "$try" = 2 ] && echo "(no desktop figures: bench/cpu-vs-peer.sh failed twice)"
done
echo
echo "== The web build (headless Chromium, 960 x 760) =="
KRAVTOOL="$BUILD_DIR/kravtool" KRAV_WEB_SITE="$WEB_BUILD_DIR/site" \
  node "$ROOT/bench/web_bench.mjs" "$SECONDS_EACH" | tee "$OUT/web.txt"

# The phases both measure: the desktop's process CPU against the tab's
# main thread (at device pixel ratio 1 and 3) and against all of Chromium's
# processes.
echo
printf "%-16s %14s %14s %14s %16s\n" "phase" "desktop CPU %" "tab main @1 %" "tab main @3 %" "all Chromium %"
for phase in "KRAV title" "KRAV flight" "KRAV-SET menu"; do
  desktop="$(awk -v n="$phase" 'index($0, n " ") == 1 { print $(NF - 1); exit }' "$OUT/desktop.txt")"
  web="$(awk -v n="$phase" 'index($0, n " ") == 1 { print $(NF - 3), $NF; exit }' "$OUT/web.txt")"
  web3="$(awk -v n="$phase @3" 'index($0, n " ") == 1 { print $(NF - 3); exit }' "$OUT/web.txt")"
  printf "%-16s %14s %14s %14s %16s\n" "$phase" "${desktop:--}" "${web%% *}" "${web3:--}" "${web##* }"
done
grep -E "^(bytes on the wire|flight|sound in)" "$OUT/web.txt" || true
