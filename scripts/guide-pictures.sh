#!/usr/bin/env bash
# Renders the pictures of the player's guide (docs/guide.md, docs/guide.en.md)
# from the key scripts in docs/guide/keys/: each script runs the game (or,
# when its name begins with "setup", the setup program) on the headless host
# with kravtool, in a fresh folder holding the shipped data files, and every
# shot NAME.txt it takes becomes NAME.png, twice the screen's size.
#   scripts/guide-pictures.sh [OUTDIR]   OUTDIR defaults to docs/guide
#   KRAVTOOL=PATH                        the kravtool to use (default build/kravtool)
# The runs take virtual time, so the pictures come out the same on every run;
# a test (tests/tools/guide_pictures_test.sh) checks the committed ones.
set -euo pipefail
ROOT="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
OUT="${1:-$ROOT/docs/guide}"
KRAVTOOL="${KRAVTOOL:-$ROOT/build/kravtool}"
[ -x "$KRAVTOOL" ] || { echo "guide-pictures: no kravtool at $KRAVTOOL (build it, or set KRAVTOOL)" >&2; exit 1; }
mkdir -p "$OUT"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for keys in "$ROOT"/docs/guide/keys/*.keys; do
  name="$(basename "$keys" .keys)"
  rm -rf "$work/game" "$work/shots"
  mkdir -p "$work/game" "$work/shots"
  cp "$ROOT"/data/* "$work/game/"
  program=()
  [[ "$name" == setup* ]] && program=(--setup)
  "$KRAVTOOL" run "${program[@]}" --dir "$work/game" --keys "$keys" --shots "$work/shots" >/dev/null
  for shot in "$work/shots"/*.txt; do
    [ -e "$shot" ] || { echo "guide-pictures: $name takes no shot" >&2; exit 1; }
    "$KRAVTOOL" picture "$shot" --png "$OUT/$(basename "$shot" .txt).png" --zoom 2
  done
done
