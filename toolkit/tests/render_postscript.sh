#!/bin/bash
# Renders a PostScript file with ghostscript at 72 dpi on a Letter page and
# checks the colour at probe points given as x,y=RRGGBB in PostScript
# points (origin bottom left). A box x0,y0:x1,y1~RRGGBB must hold a pixel of
# that colour somewhere, a box x0,y0:x1,y1!RRGGBB none (corners included).
# Fails on any ghostscript error.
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
# The colours of the pixels from (x0, y) to (x1, y), one a line.
row_colours() {
  local x0=$1 x1=$2 y=$3
  od -An -v -tx1 -w3 -j $((offset + ((792 - 1 - y) * 612 + x0) * 3)) -N $(((x1 - x0 + 1) * 3)) "$out/page.ppm" |
    tr -d ' '
}
# True when a pixel of the colour lies in the box.
box_has() {
  local x0=$1 y0=$2 x1=$3 y1=$4 colour=$5 y
  for ((y = y0; y <= y1; y++)); do
    row_colours "$x0" "$x1" "$y" | grep -qx "$colour" && return 0
  done
  return 1
}
status=0
for probe in "$@"; do
  case $probe in
    *:*[~!]*)
      box=${probe%[~!]*} want=${probe##*[~!]}
      from=${box%%:*} to=${box#*:}
      x0=${from%%,*} y0=${from#*,} x1=${to%%,*} y1=${to#*,}
      if [[ $probe == *"~"* ]]; then
        box_has "$x0" "$y0" "$x1" "$y1" "$want" || { echo "no $want in $box"; status=1; }
      else
        ! box_has "$x0" "$y0" "$x1" "$y1" "$want" || { echo "$want in $box"; status=1; }
      fi
      ;;
    *)
      point=${probe%%=*} want=${probe#*=}
      x=${point%%,*} y=${point#*,}
      got=$(row_colours "$x" "$x" "$y")
      if [ "$got" != "$want" ]; then
        echo "at ($x, $y): $got, expected $want"
        status=1
      fi
      ;;
  esac
done
[ $status = 0 ] && echo "rendered; $# probes as expected"
exit $status
