# Shared by ./test.sh and ./play.sh: installs what the build needs when it is
# missing (Debian packages), then configures and builds into $BUILD_DIR.
# Source it; it expects ROOT to be the repository's folder.

KRAV_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev googletest libbenchmark-dev console-data dpkg-dev lintian appstream desktop-file-utils man-db xvfb x11-utils"

krav_install_missing() {
  local missing=""
  for pkg in $KRAV_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing="$missing $pkg"
  done
  [ -z "$missing" ] && return 0
  # A test of the scripts installs nothing: what it needs is there already.
  if [ "${KRAV_NO_INSTALL:-0}" = 1 ]; then
    echo "Missing Debian packages:$missing" >&2
    return 1
  fi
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

# What ./play.sh builds: the two programs, kravtool and the generators of the
# data files they read. The tests and the benchmarks are ./test.sh's.
KRAV_GAME_TARGETS="KRAV KRAV-SET kravtool artgen glyphgen"

# krav_build DIR CMAKE_ARGS...: configures DIR and builds the targets named in
# KRAV_TARGETS, or everything.
krav_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -- -j"$(nproc)" ${KRAV_TARGETS:-} || return 1
}

# ---- The web build ----------------------------------------------------------
# Debian's Emscripten and Chromium, brotli for the site's compressed copies
# and zip for its package; node and npm from Debian when there is no node
# yet; the test driver (playwright-core, which downloads no browser) from
# tests/web/package-lock.json.
KRAV_WEB_PACKAGES="emscripten chromium brotli zip"

krav_install_web() {
  local node=""
  command -v node >/dev/null && command -v npm >/dev/null || node="nodejs npm"
  krav_install_missing $KRAV_WEB_PACKAGES $node || return 1
}

krav_install_web_tests() {
  krav_install_web || return 1
  local dir="$ROOT/tests/web"
  # Installed again only when the lock file changed.
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.krav-installed" 2>/dev/null; then
    echo "Installing the web tests' npm packages"
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) || return 1
    cp "$dir/package-lock.json" "$dir/node_modules/.krav-installed"
  fi
}

# krav_build_web DIR: the web bundle into DIR/site.
krav_build_web() {
  local dir="$1"; shift
  # emcc looks for its JavaScript parser (acorn) in Debian's node folder,
  # which a node of another origin does not search by itself.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  emcmake cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null || return 1
  cmake --build "$dir" -- -j"$(nproc)" || return 1
}

# Whether this run builds and tests the web bundle: not when KRAV_WEB=0, and
# not in a sanitizer run (KRAV_SANITIZE set, or -DKRAV_SANITIZE=ON in
# CMAKE_ARGS), as the sanitizers check only the native build, so CI runs the
# browser tests once.
krav_web_wanted() {
  [ "${KRAV_WEB:-1}" != 0 ] || return 1
  case "${KRAV_SANITIZE:-}" in ""|0|OFF|off) ;; *) return 1 ;; esac
  case " ${CMAKE_ARGS:-} " in *KRAV_SANITIZE=ON*|*KRAV_SANITIZE=1*) return 1 ;; esac
  return 0
}
