#!/usr/bin/env bash
# `nembrel --find` against GNU find doing the same work (walk, times, newest
# first) and fd, on one generated tree with a warm file-system cache, in one
# run; then its start-up on an empty folder (find_startup.sh). Checks that
# nembrel and find list the same files. fd is skipped when not installed
# (Debian: fd-find, command fdfind).
#   FILES=200000 FOLDERS=2000 RUNS=7 bench/search/find_vs_tools.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${BUILD:-$src/build/release}
files=${FILES:-200000}
folders=${FOLDERS:-2000}
tree=${TREE:-/tmp/nembrel-bench-tree-$files-$folders}
export RUNS=${RUNS:-7}
source "$here/timing.sh"

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target nembrel >/dev/null
nembrel=$build/src/nembrel

if [ ! -d "$tree" ]; then
  echo "generating $files files in $folders folders under $tree"
  python3 "$here/make_tree.py" "$tree" "$files" "$folders"
fi
fd=$(command -v fdfind || command -v fd || true)

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; tree $tree; median of $RUNS runs"
# find with nembrel's walking rules: no dot folders, no ___itemdata___ folders (any case), files and links to files.
find_same() { # text
  find "$tree" -mindepth 1 \( -type d \( -name '.*' -o -iname '___itemdata___' \) -prune \) -o \
    \( -xtype f -iname "*$1*" -printf '%T@ %p\n' \) | sort -rn
}
export -f find_same
export tree

printf '  %-58s %9s %10s %8s %8s\n' command hits "wall ms" "CPU ms" "x ours"
row() { # label, our wall ms, command...
  local label=$1 ours=$2
  shift 2
  local hits wall cpu
  hits=$("$@" 2>/dev/null | wc -l)
  wall=$(median_ms "$@")
  cpu=$(median_cpu_ms "$@")
  awk -v l="$label" -v h="$hits" -v w="$wall" -v c="$cpu" -v o="${ours:-$wall}" \
    'BEGIN {printf "  %-58s %9d %10.1f %8d %8.2f\n", l, h, w, c, w / o}'
  last_wall=$wall
}

for text in ab ''; do
  shown=${text:-}
  ours=$("$nembrel" --find "$text" --recurse --modified "$tree" | wc -l)
  theirs=$(find_same "$text" | wc -l)
  [ "$ours" = "$theirs" ] || { echo "MISMATCH for '$text': nembrel $ours, find $theirs"; exit 1; }
  row "nembrel --find '$shown' --recurse --modified" "" "$nembrel" --find "$text" --recurse --modified "$tree"
  mine=$last_wall
  row "find (same rules) -iname '*$shown*' -printf '%T@ %p' | sort -rn" "$mine" bash -c 'find_same "$0"' "$text"
  if [ -n "$fd" ]; then
    pattern=${text:-.}
    row "$(basename "$fd") -u -t f '$pattern' (all files, unsorted)" "$mine" "$fd" -u -t f "$pattern" "$tree"
  fi
done
[ -n "$fd" ] || echo "  (fd is not installed: not compared)"

echo "start-up on an empty folder:"
BUILD=$build RUNS=${STARTUP_RUNS:-200} "$here/find_startup.sh" | sed 's/^/  /'
