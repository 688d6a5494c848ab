#!/bin/sh
# Reads one 1024x1024 picture as GIF, BMP and JPEG through the toolkit
# (image_bench.exe under Wine) and decodes the same files with ImageMagick
# in the same run; prints both times and their ratio per format.
# Usage: bench/toolkit/image_bench.sh [build-dir] [rounds]
set -e
build=${1:-build}
rounds=${2:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
convert -size 1024x1024 plasma:fractal -seed 1 -colors 256 "$dir/p.png" 2>/dev/null ||
  convert -size 1024x1024 gradient:red-blue -colors 256 "$dir/p.png"
convert "$dir/p.png" "$dir/p.gif"
convert "$dir/p.png" -type TrueColor BMP3:"$dir/p.bmp"
convert "$dir/p.png" -quality 90 "$dir/p.jpg"

# ImageMagick: the best of the rounds, decoding into raw pixels.
magick_ms() {
  best=
  i=0
  while [ $i -lt "$rounds" ]; do
    start=$(date +%s%N)
    convert "$1" rgb:/dev/null
    t=$(( ($(date +%s%N) - start) / 10000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    i=$((i + 1))
  done
  echo "$best" | awk '{printf "%.2f", $1 / 100}'
}

out=$("$root/scripts/wine-run" "$build/bench/toolkit/image_bench.exe" \
  "$(winepath -w "$dir/p.gif" 2>/dev/null || echo "$dir/p.gif")" \
  "$(winepath -w "$dir/p.bmp" 2>/dev/null || echo "$dir/p.bmp")" \
  "$(winepath -w "$dir/p.jpg" 2>/dev/null || echo "$dir/p.jpg")" "$rounds" | tr -d '\r')
echo "format size toolkit_ms imagemagick_ms toolkit/imagemagick"
echo "$out" | while read -r format size _ ms; do
  case $format in gif) f=p.gif ;; bmp) f=p.bmp ;; *) f=p.jpg ;; esac
  m=$(magick_ms "$dir/$f")
  echo "$format $size $ms $m $(echo "$ms $m" | awk '{printf "%.2f", $1 / $2}')"
done
