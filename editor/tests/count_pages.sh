#!/usr/bin/env bash
# Counts the pages ghostscript renders from a PostScript file and checks
# the number: count_pages.sh FILE EXPECTED
set -euo pipefail
pages=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$1" 2>&1 | grep -c '^%%BoundingBox' || true)
echo "$1: $pages pages"
[ "$pages" = "$2" ]
