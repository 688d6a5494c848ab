#!/usr/bin/env bash
# The GUI half's libraries link one way, each on its own, without a
# rescanned group: no symbol that a library leaves undefined is defined by a
# library above it. Prints every such symbol and fails when there is one.
#   check_link_layers.sh NM LAYER=ARCHIVE ...   (the lowest layer first)
set -uo pipefail
nm=$1
shift
[ $# -ge 2 ] || { echo "usage: check_link_layers.sh NM LAYER=ARCHIVE ..."; exit 2; }

names=() archives=()
for arg in "$@"; do
  names+=("${arg%%=*}")
  archives+=("${arg#*=}")
  [ -f "${arg#*=}" ] || { echo "no archive ${arg#*=}"; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!archives[@]}"; do
  # defined: text, data, read-only data, bss and common symbols
  "$nm" -g --defined-only "${archives[$i]}" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u >"$tmp/def$i"
  "$nm" -g --undefined-only "${archives[$i]}" 2>/dev/null | awk '{print $NF}' | sort -u >"$tmp/undef$i"
  [ -s "$tmp/def$i" ] || { echo "no symbols in ${archives[$i]}"; exit 2; }
done

bad=0
for i in "${!archives[@]}"; do
  # what the library still needs once it has resolved what it can itself
  comm -23 "$tmp/undef$i" "$tmp/def$i" >"$tmp/need$i"
  for ((j = i + 1; j < ${#archives[@]}; j++)); do
    while IFS= read -r sym; do
      echo "${names[$i]} needs $sym from ${names[$j]} above it"
      bad=1
    done < <(comm -12 "$tmp/need$i" "$tmp/def$j")
  done
done

if [ "$bad" -ne 0 ]; then
  echo "libraries link up a layer"
  exit 1
fi
echo "libraries link one way: ${names[*]}"
