#!/usr/bin/env bash
# ./play.sh builds the programs, kravtool and the data generators, and no test
# or benchmark program: of everything the build folder can make, the commands
# for ./play.sh's targets link none of them.
#   tests/hardening/play_targets_test.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)"
BUILD="$1"
. "$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
  echo "not a Ninja build folder: skipped"
  exit 77
fi
# The programs a set of targets links, one path a line, relative to BUILD.
linked() { ninja -C "$BUILD" -t commands "$@" | grep -oE -- ' -o [^ ]+' | sed 's/^ -o //' | grep -v '\.o$' | sort -u; }
all="$(linked all)"
game="$(linked $KRAV_GAME_TARGETS)"
# The check can see a test program when one is built...
grep -q '^tests/' <<<"$all" || { echo "FAIL: the whole build links no test program?"; exit 1; }
# ... and ./play.sh's targets link none, and no benchmark.
if grep -E '^(tests|bench)/' <<<"$game"; then
  echo "FAIL: ./play.sh would build the programs above"
  exit 1
fi
for target in KRAV KRAV-SET kravtool tools/artgen/artgen tools/assetgen/glyphgen; do
  grep -qx "$target" <<<"$game" || { echo "FAIL: ./play.sh does not build $target"; exit 1; }
done
echo "./play.sh links: $(tr '\n' ' ' <<<"$game")"
