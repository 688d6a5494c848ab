#!/usr/bin/env bash
# The link check over small planted archives: a lower library that calls
# into a higher one is refused and named, calls downward and within a
# library pass.
#   check_link_layers_test.sh CC AR NM
set -uo pipefail
cc=$1 ar=$2 nm=$3
check="$(dirname "${BASH_SOURCE[0]}")/check_link_layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Makes archive $1 from the C text $2.
archive() {
  printf '%s\n' "$2" >"$tmp/$1.c"
  "$cc" -c "$tmp/$1.c" -o "$tmp/$1.o" && "$ar" rcs "$tmp/lib$1.a" "$tmp/$1.o"
}

archive base 'int base_value(void) { return 1; }
static int helper(void) { return 2; } int base_twice(void) { return helper() + base_value(); }' || exit 2
archive middle 'int base_value(void); int middle_value(void) { return base_value() + 1; }' || exit 2
archive upward 'int top_value(void); int upward_value(void) { return top_value(); }' || exit 2
archive top 'int middle_value(void); int top_value(void) { return middle_value(); }' || exit 2

failures=0
expect() {  # status, expected line or "", layers...
  local want=$1 line=$2
  shift 2
  out=$(bash "$check" "$nm" "$@" 2>&1)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL [$*]: status $got, expected $want"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$line" ] && ! grep -qxF "$line" <<<"$out"; then
    echo "FAIL [$*]: no line \"$line\""; echo "$out"; failures=$((failures + 1))
  fi
}

expect 0 "libraries link one way: base middle top" \
  base="$tmp/libbase.a" middle="$tmp/libmiddle.a" top="$tmp/libtop.a"
expect 1 "upward needs _top_value from top above it" \
  base="$tmp/libbase.a" upward="$tmp/libupward.a" top="$tmp/libtop.a"
expect 1 "top needs _middle_value from middle above it" \
  top="$tmp/libtop.a" base="$tmp/libbase.a" middle="$tmp/libmiddle.a"
expect 2 "no archive $tmp/missing.a" base="$tmp/libbase.a" missing="$tmp/missing.a"

[ "$failures" -eq 0 ] && echo "every case as expected"
exit $((failures != 0))
