#!/usr/bin/env bash
# The player's guide's committed pictures (docs/guide/*.png) are exactly what
# scripts/guide-pictures.sh renders with this build's kravtool, and every
# picture that docs/guide.md and docs/guide.en.md show is one of them.
#   tests/tools/guide_pictures_test.sh KRAVTOOL
set -euo pipefail
shopt -s nullglob
ROOT="$(cd "$(dirname "$(readlink -f "$0")")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
KRAVTOOL="$1" "$ROOT/scripts/guide-pictures.sh" "$out"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for made in "$out"/*.png; do
  name="$(basename "$made")"
  if [ ! -f "$ROOT/docs/guide/$name" ]; then
    fail "docs/guide/$name is rendered but not committed"
  elif ! cmp -s "$made" "$ROOT/docs/guide/$name"; then
    fail "docs/guide/$name differs from what its key script renders now"
  fi
done
for committed in "$ROOT"/docs/guide/*.png; do
  [ -f "$out/$(basename "$committed")" ] || fail "docs/guide/$(basename "$committed") is no key script's shot"
done
for guide in guide.md guide.en.md; do
  shown="$(grep -oE '\]\(guide/[^)]+\)' "$ROOT/docs/$guide" | sed 's/^](//; s/)$//')"
  [ -n "$shown" ] || fail "docs/$guide shows no picture"
  for picture in $shown; do
    [ -f "$ROOT/docs/$picture" ] || fail "docs/$guide shows $picture, which does not exist"
  done
done
if [ "$failures" -gt 0 ]; then
  echo "$failures fault(s); scripts/guide-pictures.sh renders the pictures anew"
  exit 1
fi
echo "the guide's $(ls "$out" | wc -l) pictures are up to date"
