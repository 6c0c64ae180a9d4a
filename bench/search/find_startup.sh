#!/usr/bin/env bash
# Start-up of `nembrel --find` on an empty folder, against GNU find doing the
# same: what the dynamic loader maps, its own time, and the wall and CPU time
# of the whole run (perf stat when installed, else a timed loop).
#   BUILD=build/release RUNS=200 bench/search/find_startup.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${BUILD:-$src/build/release}
runs=${RUNS:-200}
source "$here/timing.sh"

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target nembrel >/dev/null
nembrel=$build/src/nembrel
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "libraries the command maps: $(ldd "$nembrel" | wc -l) ($(readelf -d "$nembrel" | grep -c NEEDED) needed directly)"
LD_DEBUG=statistics "$nembrel" --find x "$empty" 2>&1 >/dev/null |
  sed -nE 's/.*total startup time in dynamic loader: ([0-9]+) cycles.*/dynamic loader: \1 cycles/p;
           s/.*final number of relocations: ([0-9]+).*/relocations: \1/p'

# CPU time from perf's task clock: /usr/bin/time counts in steps of 10 ms.
cpu_ms() {
  if command -v perf >/dev/null 2>&1 && perf stat -r 1 true >/dev/null 2>&1; then
    perf stat -r "$runs" "$@" 2>&1 >/dev/null | awk '/task-clock/ {printf "%.2f", $1}'
  else
    echo "?"
  fi
}
row() { # label, command...
  local label=$1
  shift
  printf '  %-32s %7s ms wall (median of %s)  %6s ms CPU\n' "$label" "$(RUNS=$runs median_ms "$@")" "$runs" \
    "$(cpu_ms "$@")"
}
row "nembrel --find x EMPTY" "$nembrel" --find x "$empty"
row "find EMPTY -iname '*x*'" find "$empty" -iname '*x*'
row "nembrel --version" "$nembrel" --version
