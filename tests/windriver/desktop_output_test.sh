#!/usr/bin/env bash
# The desktop's manager process (explorer.exe) holds no program's output
# open. Wine starts it with the standard error of the program that first
# needs the desktop, and ends it only a moment after the last other program
# on the desktop ended: while other tests run, a test's pipe then never
# ends, and ctest waits for it until the test times out, long after the
# program ended. run-tests starts the manager first, with no pipe
# (windriver keep-desktop), and keeps it running; run alone, this test
# does the same when no manager runs.
#   desktop_output_test.sh TOLVIN_IMAGE WINDRIVER WORK_DIR
set -u
image=$1 windriver=$2 work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
wine_run=$here/scripts/wine-run
mkdir -p "$work"
flag=$work/end-now
rm -f "$flag" "$work/ended" "$work/other"
failed=0

# The desktop's managers of this prefix.
managers() {
  local pid
  for pid in $(pgrep -f 'explorer\.exe /desktop'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}

wait_for() { # deadline in tenths of a second, then a command
  local n=$1
  shift
  for _ in $(seq "$n"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Run alone, nothing keeps a manager: one is started as run-tests starts
# it, and ended afterwards.
rm -f "$work/keeper"
keeper=
if [ -z "$(managers)" ]; then
  "$wine_run" "$windriver" keep-desktop </dev/null >"$work/keeper" 2>/dev/null &
  keeper=$!
  wait_for 600 grep -q ready "$work/keeper" || echo "the desktop's manager did not start"
fi

# A program that needs the desktop (its hidden root frame), its output into
# a pipe, running until the flag file is there; "ended" is written when
# the pipe ends.
(
  "$wine_run" "$image" -mV -e "(let loop () (unless (file-exists? \"Z:$flag\") (sleep 0.05) (loop)))" 2>&1 |
    cat >"$work/output" 2>&1
  : >"$work/ended"
) </dev/null >/dev/null 2>&1 &

# Another program on the desktop meanwhile, as the other tests of a run are.
has_manager() { [ -n "$(managers)" ]; }
wait_for 600 has_manager || echo "the desktop's manager did not start"
"$wine_run" "$windriver" keep-desktop </dev/null >"$work/other" 2>/dev/null &
other=$!
wait_for 600 grep -q ready "$work/other" || echo "the other program did not reach the desktop"

# The pipe ends when the program does (it ends at once once asked).
: >"$flag"
if ! wait_for 1200 test -e "$work/ended"; then
  echo "the output of a program that needed the desktop did not end with it"
  failed=1
fi
for pid in $(managers); do
  case $(readlink "/proc/$pid/fd/2" 2>/dev/null) in
    pipe:* | socket:*)
      echo "explorer.exe (process $pid) holds a program's standard error: $(readlink "/proc/$pid/fd/2")"
      failed=1
      ;;
  esac
done
kill "$other" 2>/dev/null
[ -n "$keeper" ] && kill "$keeper" 2>/dev/null
[ "$failed" -eq 0 ] && echo "no program's output is held by the desktop's manager"
exit "$failed"
