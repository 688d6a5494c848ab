#!/usr/bin/env bash
# Makes the gzip fixtures with the system's gzip, runs gzip.ss with lumex,
# then unpacks what it packed with gzip and compares the bytes.
#   gzip-test.sh LUMEX-RUNNER LUMEX-EXE PAYLOAD-SOURCE-DIR SS-TEST-DIR WORK-DIR
set -euo pipefail
runner=$1 lumex=$2 source=$3 ss_dir=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$work" && mkdir -p "$work"
export LC_ALL=C
: >"$work/empty"
printf 'hello, hello, hello world\n' >"$work/short"
# incompressible bytes from a fixed seed
awk 'BEGIN { srand(7); for (i = 0; i < 40000; i++) printf "%c", int(rand() * 256) }' >"$work/random"
seq 1 20000 | awk '{ print $1, $1 * $1, "line of text", $1 % 7 }' >"$work/text"
seq 1 600000 >"$work/big"   # several megabytes
for f in empty short random text big; do
  gzip -1 -n -c "$work/$f" >"$work/$f.1.gz"
  gzip -9 -n -c "$work/$f" >"$work/$f.9.gz"
done
gzip -c "$work/short" >"$work/short.name.gz"   # with the file's name in the header
cat "$work/short.9.gz" "$work/text.1.gz" >"$work/two.gz"   # two members
cp "$work/text" "$work/copy"; cp "$work/text" "$work/self"; printf kept >"$work/kept"

(cd "$ss_dir" && "$runner" "$lumex" "$here/gzip.ss" "$source" "$work")

status=0
for f in empty short random text; do
  if ! gzip -dc "$work/$f.kv.gz" | cmp -s - "$work/$f"; then
    echo "FAILED: gzip -d of $f.kv.gz differs from $f"
    status=1
  fi
done
[ $status -eq 0 ] && echo "gzip unpacks every file gzip.ss packed"
exit $status
