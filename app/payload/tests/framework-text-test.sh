#!/usr/bin/env bash
# Runs framework-text.ss with the runtime from the payload's registrations,
# beside a fixture folder holding a file that cannot be written (kept.scm:
# without write permission, and immutable where the file system allows it,
# since the mode alone does not stop a superuser) and a file whose backup
# is eight days old (old.scm, old.bak).
#   framework-text-test.sh WINE-RUN TOLVIN TESTS-DIR PAYLOAD-SOURCE-DIR PAYLOAD WORK-DIR
set -uo pipefail
wine_run=$1 tolvin=$2 tests=$3 source=$4 payload=$5 work=$6
fixture=$work-fixture

release() {
  if [ -d "$fixture" ]; then
    chattr -i "$fixture/kept.scm" 2>/dev/null
    chmod -R u+w "$fixture"
    rm -rf "$fixture"
  fi
}
trap release EXIT

release
mkdir -p "$fixture"
printf '(kept)' >"$fixture/kept.scm"
chmod a-w "$fixture/kept.scm"
chattr +i "$fixture/kept.scm" 2>/dev/null
# a file whose backup is older than seven days
printf '(old)' >"$fixture/old.scm"
printf '(older)' >"$fixture/old.bak"
touch -d '8 days ago' "$fixture/old.bak"
if [ -w "$fixture/kept.scm" ]; then
  echo "framework-text-test: $fixture/kept.scm stays writable here" >&2
fi
"$wine_run" "$tolvin" -mv -f "$tests/framework-text.ss" -- "$source" "$payload" "$work" "$fixture"
