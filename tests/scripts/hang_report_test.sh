#!/usr/bin/env bash
# hang-report on stand-in programs whose output goes to a pipe: one that
# ends while a child of its own still holds that output (named once, on
# the output, while the reader waits), and one that ends with nothing left
# holding it (nothing said).
# Usage: hang_report_test.sh HANG_REPORT
set -u
report=$1
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A program that starts the watcher on itself as wine-run does, writes a
# line and ends, leaving the given command running.
cat >"$work/program" <<PROGRAM
#!/usr/bin/env bash
"$report" \$\$ 100 program </dev/null >/dev/null 2>&1 &
echo "program output"
sleep 0.5
\$1 &
exit 0
PROGRAM
chmod +x "$work/program"

check() {
  local name=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok $name"; else
    echo "FAIL $name"; echo "got:"; echo "$got"; echo "expected:"; echo "$want"; failed=1
  fi
}

got=$("$work/program" "sleep 6" 2>&1 | sed -E 's/process [0-9]+/process N/; s/pipe:\[[0-9]+\]/pipe/')
check "a child left holding the output is named once" "$got" "program output

wine-run: program has ended, but process N (sleep 6) still holds its output (pipe) open"

got=$("$work/program" true 2>&1)
check "nothing is said when nothing holds the output" "$got" "program output"
exit $failed
