#!/bin/sh
# Builds the packages and the source tarball a second time, from nothing, in
# another folder (FIRST-again), and compares them byte for byte with those in
# FIRST; then packs that build again with DEB_BUILD_OPTIONS=nostrip and
# looks for the programs' symbols. The second build is removed when all is
# well, and kept to be compared (with diffoscope, say) when not.
#   same_bytes_again.sh FIRST PACKAGE_SH
set -u
first="$1"
again="$1-again"
rm -rf "$again"
if ! BUILD_DIR="$again" "$2" >"$again.log" 2>&1; then
  cat "$again.log"
  exit 1
fi
status=0
compared=0
for made in "$first"/vortanel_*.deb "$first"/vortanel-tools_*.deb "$first"/vortanel-*.tar.gz; do
  name="$(basename "$made")"
  compared=$((compared + 1))
  if cmp -s "$made" "$again/$name"; then
    echo "the same bytes: $name $(sha256sum <"$made" | cut -d' ' -f1)"
  else
    echo "not the same: $name ($first and $again)"
    status=1
  fi
done
[ "$compared" = 3 ] || { echo "compared $compared files, not the two packages and the tarball"; status=1; }

# nostrip: the same packages with the programs' symbols and debugging
# information left in.
if ! DEB_BUILD_OPTIONS=nostrip BUILD_DIR="$again" "$2" >"$again.log" 2>&1; then
  cat "$again.log"
  exit 1
fi
mkdir "$again/unpacked"
for deb in "$again"/vortanel_*.deb "$again"/vortanel-tools_*.deb; do dpkg-deb -x "$deb" "$again/unpacked"; done
for program in usr/lib/games/vortanel/KRAV usr/lib/games/vortanel/KRAV-SET usr/bin/kravtool; do
  if readelf -S "$again/unpacked/$program" | grep -q ' \.symtab ' &&
    readelf -S "$again/unpacked/$program" | grep -q ' \.debug_info '; then
    echo "with nostrip, $program keeps its symbols"
  else
    echo "with nostrip, $program lost its symbols"
    status=1
  fi
done
[ "$status" = 0 ] && rm -rf "$again" "$again.log"
exit "$status"
