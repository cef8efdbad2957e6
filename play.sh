#!/usr/bin/env bash
# Sets everything up and starts the game: installs what is missing, builds,
# prepares the per-user game folder and runs the program there.
#   ./play.sh          the game
#   ./play.sh setup    the setup program
#   ./play.sh web      both in the browser: builds the web bundle into
#                      build-web/ and serves it on http://127.0.0.1:8080/
#                      (KRAV_WEB_PORT=N for another port; a port in use
#                      gives the next free one, and the address says which)
set -euo pipefail
ROOT="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
. "$ROOT/scripts/setup.sh"
. "$ROOT/scripts/game_folder.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
krav_install_missing

if [ "${1:-}" = "web" ]; then
  krav_install_web
  WEB_BUILD_DIR="${WEB_BUILD_DIR:-$ROOT/build-web}"
  krav_build_web "$WEB_BUILD_DIR"
  # A static server that sends the compressed copies; the bundle needs no
  # special headers.
  exec python3 "$ROOT/scripts/serve_web.py" --port "${KRAV_WEB_PORT:-8080}" "$WEB_BUILD_DIR/site"
fi
# Only what the game needs, so the first window comes soon; ./test.sh builds
# the rest into the same folder.
KRAV_TARGETS="${KRAV_TARGETS:-$KRAV_GAME_TARGETS}" krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The shipped data files go into the game folder; the player's records and
# calibration are never overwritten.
GAME_DIR="$(krav_prepare_game_folder "$ROOT/data")"
cd "$GAME_DIR"

program="KRAV"
[ "${1:-}" = "setup" ] && program="KRAV-SET"
exec "$BUILD_DIR/$program"
