#!/usr/bin/env bash
# CPU and memory of the programs in a real window, side by side with Debian's
# moon-lander, in one run under a virtual X server (Xvfb):
#   KRAV on its title screen, on the records panel and in a flight driven by
#   keys sent with xdotool; KRAV-SET in its menu; moon-lander on its title
#   screen and in play.
# Each phase counts the process's user + system time (/proc/PID/stat) over
# SECONDS of wall time and prints it as percent of one core; peak resident
# memory is the process's VmHWM. Installs what it needs with apt-get.
#   bench/cpu-vs-peer.sh [SECONDS]      (default 10)
# CPU_SHOTS=DIR keeps an xwd picture of the screen at the end of each phase.
# KRAV_SCALE (default 2) sizes KRAV's window to 640 x 480, the peer's size.
# KRAV_ARGS are passed to KRAV, e.g. KRAV_ARGS="--record bench.rec" to
# measure the recorder (the recording goes into the run's game folder).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-10}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
export KRAV_SCALE="${KRAV_SCALE:-2}"

# ---- What it needs -------------------------------------------------------------
need=""
for pkg in xvfb xdotool x11-utils moon-lander; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
if [ -n "$need" ]; then
  echo "Installing:$need"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need >/dev/null
fi
PEER=/usr/games/moon-lander
if [ ! -x "$BUILD_DIR/KRAV" ] || [ ! -x "$BUILD_DIR/KRAV-SET" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" --target KRAV KRAV-SET
fi

# ---- The virtual screen and a fresh game folder ------------------------------------
WORK="$(mktemp -d /tmp/krav-cpu-XXXXXX)"
XVFB_PID=""
PROGRAM_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
cp "$ROOT"/data/* "$WORK/"

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
# No sound card here: both SDL versions take the dummy audio driver.
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER

TICKS="$(getconf CLK_TCK)"
# utime + stime of a process, in clock ticks (fields 14 and 15 of its stat
# line, counted after the parenthesised name, which may hold blanks).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

RESULTS="$WORK/results"
: >"$RESULTS"
# measure NAME PID [KEYS-FUNCTION]: CPU over SECONDS_EACH while the function
# (if any) sends keys in the background.
measure() {
  local name="$1" pid="$2" keys="${3:-}" driver=""
  [ -n "$keys" ] && { "$keys" & driver=$!; }
  local t0 w0 t1 w1
  t0="$(cpu_ticks "$pid")"
  w0="$(date +%s%N)"
  sleep "$SECONDS_EACH"
  t1="$(cpu_ticks "$pid")"
  w1="$(date +%s%N)"
  # CPU_SHOTS=DIR keeps a picture of the screen at the end of each phase.
  [ -n "${CPU_SHOTS:-}" ] && xwd -root -silent >"$CPU_SHOTS/${name// /-}.xwd" 2>/dev/null
  [ -n "$driver" ] && { kill "$driver" 2>/dev/null || true; wait "$driver" 2>/dev/null || true; }
  awk -v n="$name" -v dt="$((t1 - t0))" -v hz="$TICKS" -v ns="$((w1 - w0))" \
    'BEGIN { printf "%s %.2f\n", n, 100 * dt / hz / (ns / 1e9) }' >>"$RESULTS"
}

# start PROGRAM...: runs it in the game folder, waits for its window.
WINDOW=""
start() {
  (cd "$WORK" && exec "$@" >>"$WORK/programs.log" 2>&1) &
  PROGRAM_PID=$!
  WINDOW=""
  for _ in $(seq 100); do
    WINDOW="$(xdotool search --pid "$PROGRAM_PID" 2>/dev/null | tail -1 || true)"
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || { echo "no window for $*" >&2; exit 1; }
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}
stop() {
  local name="$1"
  echo "$name $(peak_kib "$PROGRAM_PID")" >>"$WORK/memory"
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=""
}
# Keys go through the XTEST extension to the focused window, as typed ones do.
key() { xdotool key "$@" 2>/dev/null || true; }
hold() { xdotool keydown "$1" 2>/dev/null && sleep "$2" && xdotool keyup "$1" 2>/dev/null || true; }

# The scripted flights: thrust up, now and then sideways, a few times a second.
krav_flight_keys() {
  local i=0
  while :; do
    case $((i % 6)) in
      2) key Left ;;
      5) key Right ;;
      *) key Up ;;
    esac
    i=$((i + 1))
    sleep 0.25
  done
}
# The peer's ship thrusts while Up is held: held a little over half the time it
# stays in the air; Enter now and then starts a new game should one end.
peer_play_keys() {
  local i=0
  while :; do
    hold Up 0.12
    sleep 0.1
    i=$((i + 1))
    [ $((i % 8)) = 0 ] && key Return
  done
}

: >"$WORK/memory"
echo "Measuring ${SECONDS_EACH} s per phase on display $DISPLAY ..."

# KRAV: the start-up takes about a second and the title's reveal a fifth;
# the title then stays 15 s, the records panel 5 s. Each still screen is
# measured inside its own time.
# shellcheck disable=SC2086  # KRAV_ARGS are words
start "$BUILD_DIR/KRAV" ${KRAV_ARGS:-}
sleep 2
title_seconds=$((SECONDS_EACH < 12 ? SECONDS_EACH : 12))
SECONDS_EACH="$title_seconds" measure "KRAV title" "$PROGRAM_PID"
sleep $((16 - 2 - title_seconds > 0 ? 16 - 2 - title_seconds : 0))
sleep 1.5  # the panel opens
SECONDS_EACH=3 measure "KRAV records panel" "$PROGRAM_PID"
# The space bar starts a game; Enter answers the mission briefing.
key space
sleep 3
key Return
sleep 1.5
measure "KRAV flight" "$PROGRAM_PID" krav_flight_keys
stop "KRAV"

start "$BUILD_DIR/KRAV-SET"
sleep 3
measure "KRAV-SET menu" "$PROGRAM_PID"
stop "KRAV-SET"

start "$PEER"
sleep 3
measure "moon-lander title" "$PROGRAM_PID"
key Return
sleep 1
measure "moon-lander play" "$PROGRAM_PID" peer_play_keys
stop "moon-lander"

# ---- The table ------------------------------------------------------------------
cpu() { awk -v n="$1" '{ name = $0; sub(/ [^ ]+$/, "", name); if (name == n) print $NF }' "$RESULTS"; }
mem() { awk -v n="$1" '{ name = $0; sub(/ [^ ]+$/, "", name); if (name == n) print $NF }' "$WORK/memory"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
peer_title="$(cpu "moon-lander title")"
peer_play="$(cpu "moon-lander play")"
echo
printf "%-22s %10s %14s\n" "phase" "CPU % core" "x moon-lander"
for phase in "KRAV title" "KRAV records panel" "KRAV flight" "KRAV-SET menu" "moon-lander title" "moon-lander play"; do
  value="$(cpu "$phase")"
  case "$phase" in
    *flight|*play) base="$peer_play" ;;
    *) base="$peer_title" ;;
  esac
  printf "%-22s %10s %14s\n" "$phase" "$value" "$(ratio "$value" "$base")"
done
echo
printf "%-22s %12s %14s\n" "program" "peak RSS KiB" "x moon-lander"
peer_mem="$(mem "moon-lander")"
for program in KRAV KRAV-SET moon-lander; do
  value="$(mem "$program")"
  printf "%-22s %12s %14s\n" "$program" "$value" "$(ratio "$value" "$peer_mem")"
done
echo
echo "(KRAV title, records panel and KRAV-SET menu against moon-lander's title; the flight against its play;"
echo " KRAV's window at KRAV_SCALE=$KRAV_SCALE, $((320 * KRAV_SCALE)) x $((240 * KRAV_SCALE)); CPU is user + system time over wall time.)"
