# Shared by the benchmark run scripts: the other Scheme systems they compare
# with, installed from Debian packages when missing (never a build
# dependency). Source it, do not run it.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

# peer COMMAND PACKAGE: prints the command's path, installing the package
# first when the command is missing; prints nothing when that fails.
peer() {
  local cmd=$1 pkg=$2
  if ! command -v "$cmd" >/dev/null 2>&1; then
    echo "installing $pkg for the comparison..." >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$pkg" >/dev/null 2>&1 ||
      { as_root apt-get update -qq >/dev/null 2>&1 &&
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$pkg" >/dev/null 2>&1; } ||
      echo "$pkg could not be installed; its column is skipped" >&2
  fi
  command -v "$cmd" 2>/dev/null || true
}

# Runs a command, printing its output and then a line
# "<label> wall <seconds> s, peak <MB> MB" (peak resident memory). With
# BENCH_RUNS=n it runs n times and prints the median wall time (and the
# largest peak), with the runs' range.
measured() {
  local label=$1 t runs=${BENCH_RUNS:-1} i secs kb walls=() peak=0
  shift
  t=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o "$t" "$@"
    read -r secs kb <"$t"
    walls+=("$secs")
    ((kb > peak)) && peak=$kb
  done
  rm -f "$t"
  if ((runs == 1)); then
    printf '%s wall %s s, peak %d MB\n' "$label" "${walls[0]}" $((peak / 1024))
  else
    printf '%s\n' "${walls[@]}" | sort -n | awk -v label="$label" -v mb=$((peak / 1024)) -v n="$runs" '
      { w[NR] = $1 }
      END { printf "%s wall %s s (median of %d, %s-%s), peak %d MB\n", label, w[int((n + 1) / 2)], n, w[1], w[n], mb }'
  fi
}


# Runs program.scm in lumex.exe of $build and in the peers found ($scheme48,
# $guile; an unset or empty one is skipped), each through `measured`.
measured_all() {
  local program=$1
  measured lumex "$TOLVIN_ROOT/scripts/wine-run" "$build/src/lumex.exe" "$program"
  [ -n "${scheme48:-}" ] && measured scheme48 sh -c "'$scheme48' -a batch <'$program' >/dev/null"
  [ -n "${guile:-}" ] && measured guile-3.0 env GUILE_AUTO_COMPILE=0 "$guile" --no-auto-compile "$program"
  return 0
}

# The same for an empty program: each system's start-up alone, which every
# whole-process figure includes.
measured_startups() {
  echo "== start-up alone (an empty program), part of every figure above"
  measured_all "$TOLVIN_ROOT/bench/peers/empty.scm"
}
