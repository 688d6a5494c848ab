#!/usr/bin/env bash
# The include check over small planted trees: each case writes one file
# with one include, then expects the check's status and, for a refusal, its
# line about the file.
set -uo pipefail
check="$(dirname "${BASH_SOURCE[0]}")/check_includes.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# file | include line | expected status
cases=(
  'toolkit/draw/dc.cpp|#include "toolkit/windows/window.h"|1'
  'toolkit/draw/dc.h|  #  include "toolkit/windows/window.h"|1'
  'toolkit/windows/canvas.cpp|#include "editor/media_canvas.h"|1'
  'toolkit/tests/frame_test.cpp|#include "runtime/eventspace.h"|1'
  'editor/media_print.cpp|#include "runtime/startup.h"|1'
  'bindings/editor/text_class.cpp|#include "runtime/eventspace.h"|1'
  'toolkit/windows/canvas.cpp|#include "toolkit/draw/dc.h"|0'
  'editor/snip.cpp|#include "toolkit/windows/frame.h"|0'
  'runtime/dispatch.cpp|#include "editor/snip.h"|0'
  'toolkit/draw/dc.cpp|// #include "toolkit/windows/window.h" is not wanted|0'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line want <<<"$entry"
  tree="$tmp/tree"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$file")" "$tree/toolkit/draw" "$tree/editor"
  printf '%s\n' "$line" >"$tree/$file"
  out=$(bash "$check" "$tree" 2>&1)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL $file [$line]: status $got, expected $want"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = 1 ] && ! grep -q "^$file:1:.* must not include " <<<"$out"; then
    echo "FAIL $file [$line]: no line names the file"; echo "$out"; failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "every case as expected"
exit $((failures != 0))
