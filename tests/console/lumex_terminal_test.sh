#!/usr/bin/env bash
# The read-eval-print loop in a terminal, as a person meets it: each typed
# line's echo and each result keep their own screen lines; an error is
# reported and the prompt comes back; an input may span lines; Ctrl+C ends
# a long evaluation and the loop goes on; (exit N) and Ctrl+D (then Return,
# as the console reads whole lines) end the
# session with their status. Runs lumex.exe in a private tmux server,
# types into it and reads the screen back.
# Usage: lumex_terminal_test.sh LUMEX_EXE WINE_RUN
set -u
exe=$1 wine_run=$2
sessions=0
sock=lumex-term-$$-0
TMUX_TMPDIR=$(mktemp -d)
export TMUX_TMPDIR
# the interpreter is asked to end first: a Wine process can outlive its terminal
stop() {
  tmux -L "$sock" send-keys -t t C-c C-u "(exit)" Enter 2>/dev/null
  for _ in $(seq 50); do
    tmux -L "$sock" has-session -t t 2>/dev/null || break
    [ "$(tmux -L "$sock" list-panes -t t -F '#{pane_current_command}' 2>/dev/null)" = sleep ] && break
    sleep 0.1
  done
  tmux -L "$sock" kill-server 2>/dev/null
}
trap 'stop; rm -rf "$TMUX_TMPDIR"' EXIT

failed=0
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
  return 1
}
# starts a fresh session (on a server of its own), after which the shell
# shows the exit status. A tmux server that ends while it starts (seen
# rarely on a loaded machine: "server exited unexpectedly") is tmux's
# failure, not the interpreter's: the start is tried again on a new server.
start() {
  stop
  local tries
  for tries in 1 2 3; do
    sessions=$((sessions + 1))
    sock=lumex-term-$$-$sessions
    tmux -L "$sock" -f /dev/null new-session -d -s t -x 100 -y 30 \
      "TOLVIN_NO_XVFB=1 '$wine_run' '$exe'; echo \"status \$?\"; sleep 30" && break
    echo "tmux did not start (try $tries)"
    tmux -L "$sock" kill-server 2>/dev/null
    [ "$tries" = 3 ] && exit 1
  done
  wait_for ">"
}
type_line() { tmux -L "$sock" send-keys -t t "$1" Enter; }

# Each session: its name, then what is typed and what the screen then
# ends with, in turn.
session() {
  local name=$1
  shift
  start || { echo "FAIL $name: no prompt"; failed=1; return; }
  while [ $# -gt 0 ]; do
    local typed=$1 expected=$2
    shift 2
    case $typed in
      C-*) tmux -L "$sock" send-keys -t t $typed ;; # keys, not text
      *) type_line "$typed" ;;
    esac
    local lines
    IFS='|' read -r -a lines <<<"$expected"
    wait_for "${lines[@]}" || { echo "FAIL $name: after typing $typed"; failed=1; return; }
  done
  echo "ok $name"
}

session "results" \
  "(+ 1 2)" "> (+ 1 2)|3|>" \
  "(list 3 4)" "> (+ 1 2)|3|> (list 3 4)|(3 4)|>" \
  "(values 1 2)" "> (values 1 2)|1|2|>"
session "errors" \
  "(car '())" "> (car '())|car: expects argument of type <pair>; given ()|>" \
  "undefined-name" "> undefined-name|reference to undefined identifier: undefined-name|>" \
  "(* 6 7)" "> (* 6 7)|42|>"
session "an input over lines" \
  "(define (twice x)" "> (define (twice x)" \
  "  (* x 2))" "> (define (twice x)|  (* x 2))|>" \
  "(twice 21)" "> (twice 21)|42|>"
session "Ctrl+C ends a long evaluation" \
  "(let loop () (loop))" "> (let loop () (loop))" \
  "C-c" "> (let loop () (loop))|user break|>" \
  "(+ 1 2)" "> (+ 1 2)|3|>"
session "(exit 3)" \
  "(exit 3)" "> (exit 3)|status 3"
session "Ctrl+D ends the input" \
  "(+ 1 2)" "> (+ 1 2)|3|>" \
  "C-d Enter" "> (+ 1 2)|3|> ^D|status 0"
exit $failed
