#!/usr/bin/env bash
# Compares the search with GNU find (and fd when installed) on one generated
# tree, warm cache, in one run; prints medians and ratios, and checks that the
# hit counts agree with a find that applies the same walking rules.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${BUILD:-$src/build/bench-search}
tree=${TREE:-/tmp/nembrel-bench-tree}
files=${FILES:-200000}
folders=${FOLDERS:-2000}
notes=${NOTES:-5000} # files with a note, for the grid benchmark's searches with "Notes" on
export RUNS=${RUNS:-7}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEMBREL_BUILD_BENCH=ON \
      -DNEMBREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_search_find bench_search_model bench_search_grid bench_search_walkcache \
      -j"$(nproc)" >/dev/null
nembrel="$build/bench/bench_search_find"

if [ ! -d "$tree" ]; then
  echo "generating $files files in $folders folders, $notes of them with a note, under $tree"
  python3 "$here/make_tree.py" "$tree" "$files" "$folders" "$notes"
fi

source "$here/timing.sh"

fd=$(command -v fdfind || command -v fd || true)
report() { # label, our ms, their ms
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN {printf "  %-44s %8.1f ms   ratio %.2f\n", l, b, a/b}'
}
report_cpu() { # label, our CPU ms, their CPU ms
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN {printf "  %-44s %8.0f ms CPU   ratio %.2f\n", l, b, a/b}'
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# Same rules as ours: no dot folders, no ___itemdata___ folders (any case), files and links to files.
rules=( \( -type d \( -name '.*' -o -iname '___itemdata___' \) -prune \) -o )
for text in ab ''; do
  label=${text:-<everything>}
  ours=$($nembrel --find "$text" --recurse "$tree" | wc -l)
  theirs=$(find "$tree" -mindepth 1 "${rules[@]}" \( -xtype f -iname "*$text*" -print \) | wc -l)
  echo "search \"$label\": nembrel $ours hits, find with the same rules $theirs hits"
  [ "$ours" = "$theirs" ] || { echo "MISMATCH"; exit 1; }
  t_ours=$(median_ms "$nembrel" --find "$text" --recurse "$tree")
  c_ours=$(median_cpu_ms "$nembrel" --find "$text" --recurse "$tree")
  echo "  nembrel --find '$text' --recurse            $t_ours ms, $c_ours ms CPU"
  if [ -n "$text" ]; then
    report "find -type f -iname '*$text*'" "$t_ours" "$(median_ms find "$tree" -type f -iname "*$text*")"
    report_cpu "find -type f -iname '*$text*'" "$c_ours" "$(median_cpu_ms find "$tree" -type f -iname "*$text*")"
    if [ -n "$fd" ]; then
      report "fd -u -t f $text" "$t_ours" "$(median_ms "$fd" -u -t f "$text" "$tree")"
      report_cpu "fd -u -t f $text" "$c_ours" "$(median_cpu_ms "$fd" -u -t f "$text" "$tree")"
    fi
  else
    report "find -printf '%T@ %p' | sort -rn" "$t_ours" \
      "$(median_ms bash -c "find '$tree' -type f -printf '%T@ %p\n' | sort -rn")"
    if [ -n "$fd" ]; then
      report "fd -u -t f ." "$t_ours" "$(median_ms "$fd" -u -t f . "$tree")"
      report_cpu "fd -u -t f ." "$c_ours" "$(median_cpu_ms "$fd" -u -t f . "$tree")"
    fi
  fi
done
[ -z "$fd" ] && echo "(fd is not installed: not compared)"

# Queries (--words), each against the find expression that asks the same.
words_row() { # query, find's tests...
  local query=$1
  shift
  ours=$($nembrel --find "$query" --words --recurse --modified "$tree" | wc -l)
  theirs=$(find "$tree" -mindepth 1 "${rules[@]}" \( -xtype f "$@" -print \) | wc -l)
  echo "query \"$query\": nembrel $ours hits, find $theirs hits"
  [ "$ours" = "$theirs" ] || { echo "MISMATCH"; exit 1; }
  t_ours=$(median_ms "$nembrel" --find "$query" --words --recurse --modified "$tree")
  echo "  nembrel --find '$query' --words --recurse   $t_ours ms"
  report "find $*" "$t_ours" "$(median_ms find "$tree" -type f "$@")"
}
words_row 'ab invoice 12 ext:pdf' -iname '*ab*' -iname '*invoice*' -iname '*12*' -iname '*.pdf'
words_row 'ab size:<1k date:>=2000' -iname '*ab*' -size -1024c -newermt 2000-01-01
words_row 'regex:^ab.*7$' -regextype posix-extended -iregex '.*/ab[^/]*7'

echo "hit list model:"
"$build/bench/bench_search_model" 1000000 | sed 's/^/  /'
echo "the walk alone, through the walk cache and without it:"
"$build/bench/bench_search_walkcache" "$tree" | sed 's/^/  /'
echo "search to painted grid (offscreen):"
scratch=$(mktemp -d) # the window keeps its walk cache at exit: not in the user's cache home
XDG_CACHE_HOME=$scratch QT_QPA_PLATFORM=offscreen "$build/bench/bench_search_grid" "$tree" | sed 's/^/  /'
rm -rf "$scratch"
echo "first search after a restart (offscreen), without and with the kept walk cache:"
kept=$(mktemp -d)
# The first run walks afresh and keeps its cache at exit, as a first start would.
XDG_CACHE_HOME=$kept QT_QPA_PLATFORM=offscreen "$build/bench/bench_search_grid" "$tree" first >/dev/null
for _ in 1 2 3; do
  # Without: an empty cache home, left empty by the run.
  none=$(mktemp -d)
  XDG_CACHE_HOME=$none QT_QPA_PLATFORM=offscreen "$build/bench/bench_search_grid" "$tree" first | sed 's/^/  off: /'
  rm -rf "$none"
  # With: the cache home the first run wrote.
  XDG_CACHE_HOME=$kept QT_QPA_PLATFORM=offscreen "$build/bench/bench_search_grid" "$tree" first | sed 's/^/  on:  /'
done
rm -rf "$kept"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
