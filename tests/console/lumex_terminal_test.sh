#!/usr/bin/env bash
# The read-eval-print loop in a terminal: each typed line's echo and each
# result keep their own screen lines. Runs lumex.exe in a private tmux
# server, types two expressions and reads the screen back.
# Usage: lumex_terminal_test.sh LUMEX_EXE WINE_RUN
set -u
exe=$1 wine_run=$2
sock=lumex-term
TMUX_TMPDIR=$(mktemp -d)
export TMUX_TMPDIR
# the interpreter is asked to end first: a Wine process can outlive its terminal
finish() {
  tmux -L "$sock" send-keys -t t C-u "(exit)" Enter 2>/dev/null
  for _ in $(seq 50); do
    tmux -L "$sock" has-session -t t 2>/dev/null || break
    [ "$(tmux -L "$sock" list-panes -t t -F '#{pane_current_command}' 2>/dev/null)" = sleep ] && break
    sleep 0.1
  done
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$TMUX_TMPDIR"
}
trap finish EXIT

tmux -L "$sock" -f /dev/null new-session -d -s t -x 100 -y 30 \
  "TOLVIN_NO_XVFB=1 '$wine_run' '$exe'; sleep 30" || { echo "tmux did not start"; exit 1; }

screen() { tmux -L "$sock" capture-pane -p -t t | sed -e 's/[[:space:]]*$//' -e '/^$/d'; }
# waits until the screen ends with the given lines
wait_for() {
  local want
  want=$(printf '%s\n' "$@")
  for _ in $(seq 200); do
    [ "$(screen | tail -n $#)" = "$want" ] && return 0
    sleep 0.1
  done
  echo "the screen:"; screen
  echo "expected it to end with:"; echo "$want"
  exit 1
}

wait_for ">"
tmux -L "$sock" send-keys -t t "(+ 1 2)" Enter
wait_for "> (+ 1 2)" "3" ">"
tmux -L "$sock" send-keys -t t "(list 3 4)" Enter
wait_for "> (+ 1 2)" "3" "> (list 3 4)" "(3 4)" ">"
echo "ok"
