#!/bin/bash
# Renders a PostScript file with ghostscript at 72 dpi on a Letter page and
# checks the colour at probe points given as x,y=RRGGBB in PostScript
# points (origin bottom left). Fails on any ghostscript error.
set -euo pipefail
file=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -g612x792 \
  -sOutputFile="$out/page.ppm" "$file" >"$out/gs.log" 2>&1 ||
  { cat "$out/gs.log"; echo "ghostscript failed on $file"; exit 1; }
if [ -s "$out/gs.log" ]; then cat "$out/gs.log"; echo "ghostscript reported problems"; exit 1; fi
# The header of a raw PPM: "P6", the size and the maximum on lines of
# their own, with comment lines ("#") between.
offset=0 fields=""
while IFS= read -r line; do
  offset=$((offset + ${#line} + 1))
  case $line in "#"*) continue ;; esac
  fields="$fields$line "
  [ "${fields%% *}" = P6 ] && [ "$(echo $fields | wc -w)" -ge 4 ] && break
done < <(head -c 512 "$out/page.ppm" | tr '\0' ' ')
[ "$fields" = "P6 612 792 255 " ] || { echo "unexpected image header: $fields"; exit 1; }
status=0
for probe in "$@"; do
  point=${probe%%=*} want=${probe#*=}
  x=${point%%,*} y=${point#*,}
  row=$((792 - 1 - y))
  got=$(od -An -tx1 -j $((offset + (row * 612 + x) * 3)) -N3 "$out/page.ppm" | tr -d ' \n')
  if [ "$got" != "$want" ]; then
    echo "at ($x, $y): $got, expected $want"
    status=1
  fi
done
[ $status = 0 ] && echo "rendered; $# probes as expected"
exit $status
