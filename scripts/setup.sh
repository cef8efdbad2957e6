# Shared by ./test.sh and ./play.sh: installs what the build needs when it is
# missing (Debian packages), then configures and builds into $BUILD_DIR.
# Source it; it expects ROOT to be the repository's folder.

KRAV_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev googletest libbenchmark-dev console-data dpkg-dev lintian appstream desktop-file-utils man-db"

krav_install_missing() {
  local missing=""
  for pkg in $KRAV_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Please install these Debian packages:$missing" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null || return 1
}

krav_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -- -j"$(nproc)" ${KRAV_TARGETS:-} || return 1
}
