#!/usr/bin/env bash
# Sets everything up and starts the game: installs what is missing, builds,
# prepares the per-user game folder and runs the program there.
#   ./play.sh          the game
#   ./play.sh setup    the setup program
set -euo pipefail
ROOT="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
. "$ROOT/scripts/setup.sh"
. "$ROOT/scripts/game_folder.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
krav_install_missing
krav_build "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The shipped data files go into the game folder; the player's records and
# calibration are never overwritten.
GAME_DIR="$(krav_prepare_game_folder "$ROOT/data")"
cd "$GAME_DIR"

program="KRAV"
[ "${1:-}" = "setup" ] && program="KRAV-SET"
exec "$BUILD_DIR/$program"
