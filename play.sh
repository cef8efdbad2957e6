#!/usr/bin/env bash
# Sets everything up and starts the game: installs what is missing, builds,
# prepares the per-user game folder and runs the program there.
#   ./play.sh          the game
#   ./play.sh setup    the setup program
#   ./play.sh web      both in the browser: builds the web bundle into
#                      build-web/ and serves it on http://127.0.0.1:8080/
#                      (KRAV_WEB_PORT=N for another port)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
. "$ROOT/scripts/setup.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
krav_install_missing

if [ "${1:-}" = "web" ]; then
  krav_install_web
  WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"
  krav_build_web "$WEB_BUILD_DIR"
  port="${KRAV_WEB_PORT:-8080}"
  echo "VORTANEL in the browser: http://127.0.0.1:$port/  (the setup program: http://127.0.0.1:$port/#setup)"
  echo "Ctrl+C stops the server."
  # A plain static server: the bundle needs no special headers.
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WEB_BUILD_DIR/site"
fi
krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo

GAME_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/vortanel"
mkdir -p "$GAME_DIR"
# The shipped data files, copied the first time; the player's records and
# calibration are never overwritten.
for f in "$ROOT"/data/*; do
  [ -e "$f" ] || continue
  name="$(basename "$f")"
  case "$name" in
    KRAV.REC|CLOCK.DLL) [ -e "$GAME_DIR/$name" ] || cp "$f" "$GAME_DIR/$name" ;;
    *) cp "$f" "$GAME_DIR/$name" ;;
  esac
done
cd "$GAME_DIR"

program="KRAV"
[ "${1:-}" = "setup" ] && program="KRAV-SET"
if [ -x "$BUILD_DIR/$program" ]; then
  exec "$BUILD_DIR/$program"
fi
echo "$program is not built yet; showing a picture drawn by the platform instead (any key closes it)."
demo="$BUILD_DIR/demo.txt"
"$BUILD_DIR/kravtool" draw --dump "$demo" \
  "C1BM0,0R319D199L319U199" "C14BM40,170R240" "C7BM60,170E40F30E25F35E30F40E20F30" \
  "C15BM250,40R0BM40,30R0BM120,20R0BM200,60R0" "C11BM150,60D10R20U10L20BM152,70G6BM168,70F6" >/dev/null
exec "$BUILD_DIR/kravtool" view "$demo"
