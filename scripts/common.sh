# Shared by the root scripts: paths and small helpers. Source it, do not run it.

TOLVIN_ROOT=${TOLVIN_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TOLVIN_DEPS=${TOLVIN_DEPS:-$HOME/.cache/tolvin-deps}
TOLVIN_BUILD=${TOLVIN_BUILD:-$TOLVIN_ROOT/build}
TOLVIN_TOOLCHAIN=$TOLVIN_ROOT/cmake/toolchain-i686-w64-mingw32.cmake
export TOLVIN_DEPS

say() { printf '%s: %s\n' "${0##*/}" "$*"; }
die() { printf '%s: %s\n' "${0##*/}" "$*" >&2; DIED=1; exit 1; }

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "need root for: $*"
  fi
}

# Configures (once; later builds re-run CMake when its files change) and
# builds the tree in $TOLVIN_BUILD.
build_tree() {
  local gen log=$TOLVIN_BUILD/configure.log
  mkdir -p "$TOLVIN_BUILD"
  if [ ! -f "$TOLVIN_BUILD/CMakeCache.txt" ]; then
    if command -v ninja >/dev/null 2>&1; then gen=Ninja; else gen="Unix Makefiles"; fi
    cmake -S "$TOLVIN_ROOT" -B "$TOLVIN_BUILD" -G "$gen" \
          -DCMAKE_TOOLCHAIN_FILE="$TOLVIN_TOOLCHAIN" -DTOLVIN_DEPS="$TOLVIN_DEPS" \
          >"$log" 2>&1 || {
      cat "$log" >&2
      rm -f "$TOLVIN_BUILD/CMakeCache.txt"
      return 1
    }
  fi
  cmake --build "$TOLVIN_BUILD" -j "$(nproc)"
}

# Wine environment of a run: the private prefix of the build tree, quiet,
# no Mono/Gecko installers.
wine_env() {
  export WINEPREFIX=$TOLVIN_BUILD/wineprefix
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

STARTED_WINESERVER=
STARTED_XVFB_PID=
STARTED_KEEPER_PID=

# Creates the prefix once and starts one persistent wineserver for it.
# With "fresh", a server already running for the prefix (left by an earlier
# program, perhaps on another display) is stopped first; else it is reused.
# A first program starts Wine's own background processes with no terminal
# or pipe of ours, so that they do not hold a test's output open.
start_wineserver() {
  local rc=0
  wine_env
  "$TOLVIN_ROOT/scripts/wine-prefix-init" || return 1
  if [ "${1:-}" = fresh ]; then
    wineserver -k </dev/null >/dev/null 2>&1 && timeout 30 wineserver -w </dev/null >/dev/null 2>&1
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || rc=$?
  case $rc in
    0) STARTED_WINESERVER=1 ;;
    2) ;;   # already running
    *) return 1 ;;
  esac
  wine cmd /c exit </dev/null >/dev/null 2>&1 || return 1
}

# Starts the desktop's manager process (explorer.exe) with no pipe of ours
# and keeps it running (windriver keep-desktop, built in the tree): Wine
# ends it a moment after the last other program on the desktop and starts
# it again with the standard error of the next program that needs the
# desktop, whose output (a test's pipe) it then holds open until it ends.
start_desktop_keeper() {
  local out=$TOLVIN_BUILD/desktop-keeper.out
  rm -f "$out"
  wine "$TOLVIN_BUILD/tests/windriver/windriver.exe" keep-desktop </dev/null >"$out" 2>/dev/null &
  STARTED_KEEPER_PID=$!
  for _ in $(seq 600); do
    grep -q ready "$out" 2>/dev/null && return 0
    kill -0 "$STARTED_KEEPER_PID" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on a free display and exports DISPLAY.
start_xvfb() {
  local fdfile n
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>&1 &
  STARTED_XVFB_PID=$!
  for _ in $(seq 100); do
    n=$(cat "$fdfile")
    [ -n "$n" ] && break
    kill -0 "$STARTED_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$fdfile"
  [ -n "$n" ] || { STARTED_XVFB_PID=; return 1; }
  export DISPLAY=:$n
}

# Stops what start_wineserver, start_desktop_keeper and start_xvfb started.
stop_services() {
  if [ -n "$STARTED_KEEPER_PID" ]; then
    kill "$STARTED_KEEPER_PID" 2>/dev/null || true
    wait "$STARTED_KEEPER_PID" 2>/dev/null || true
    STARTED_KEEPER_PID=
  fi
  if [ -n "$STARTED_WINESERVER" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    STARTED_WINESERVER=
  fi
  if [ -n "$STARTED_XVFB_PID" ]; then
    kill "$STARTED_XVFB_PID" 2>/dev/null || true
    wait "$STARTED_XVFB_PID" 2>/dev/null || true
    STARTED_XVFB_PID=
  fi
}
