#!/usr/bin/env bash
# The layers of the GUI half include one way: runtime -> bindings -> editor
# -> toolkit, and inside the toolkit windows/ -> draw/. Prints every include that points
# upwards and fails when there is one.
#   check_includes.sh [source root]
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
cd "$root" || exit 2

# folder, the include prefixes it must not use
rules=(
  "toolkit/draw|toolkit/windows/ editor/ runtime/ bindings/ app/"
  "toolkit|editor/ runtime/ bindings/ app/"
  "editor|runtime/ bindings/ app/"
  "bindings|runtime/ app/"
)

bad=0
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  for prefix in ${rule#*|}; do
    while IFS= read -r hit; do
      echo "$hit: $folder must not include $prefix"
      bad=1
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$prefix" "$folder" \
               --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' 2>/dev/null)
  done
done

if [ "$bad" -ne 0 ]; then
  echo "includes point up a layer"
  exit 1
fi
echo "includes point one way"
