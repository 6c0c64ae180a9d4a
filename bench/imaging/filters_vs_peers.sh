#!/usr/bin/env bash
# Builds the filters in Release and compares their compute time with GEGL (GIMP's engine)
# and ImageMagick on a 4000 x 3000 picture. A peer's compute time is its run with the
# operation minus the same command without it (decode and encode only).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${BUILD_DIR:-build/bench-release}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
need=()
command -v gegl >/dev/null || need+=(gegl)
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q "install ok installed" || need+=(imagemagick)
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
MAGICK=/usr/bin/convert

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEMBREL_BUILD_BENCH=ON -DNEMBREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target bench_imaging_filters -j"$(nproc)" >/dev/null
BENCH="$BUILD/bench/bench_imaging_filters"

"$BENCH" --size 4000x3000 --write-test-picture "$WORK/in.png"

# best wall time of three runs, in ms
best() {
  local b=999999999 t s e
  for _ in 1 2 3; do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    t=$(( (e - s) / 1000000 )); (( t < b )) && b=$t
  done
  echo "$b"
}

echo "== ours (4000x3000)"
"$BENCH" "$WORK/in.png" | tee "$WORK/ours.txt"
echo "== ours (1280x720, live preview)"
"$BENCH" --size 1280x720

ours() { awk -v n="$1" 'index($0, n) == 1 { print $(NF) }' "$WORK/ours.txt"; }

g0=$(best gegl -i "$WORK/in.png" -o "$WORK/g.png")
m0=$(best "$MAGICK" "$WORK/in.png" "$WORK/m.png")
peer() { # name, ours-label, gegl op (or -), magick op (or -)
  local name=$1 label=$2 gop=$3 mop=$4 o g m
  o=$(ours "$label")
  g="-"; m="-"
  if [[ $gop != "-" ]]; then g=$(( $(best gegl -i "$WORK/in.png" -o "$WORK/g.png" -- $gop) - g0 )); fi
  if [[ $mop != "-" ]]; then m=$(( $(best "$MAGICK" "$WORK/in.png" $mop "$WORK/m.png") - m0 )); fi
  awk -v n="$name" -v o="$o" -v g="$g" -v m="$m" 'BEGIN {
    rg = (g == "-" || g <= 0) ? "-" : sprintf("%.2f", o / g);
    rm = (m == "-" || m <= 0) ? "-" : sprintf("%.2f", o / m);
    printf "%-22s ours %8.1f ms  gegl %6s ms (ours/gegl %5s)  magick %6s ms (ours/magick %5s)\n", n, o, g, rg, m, rm }'
}
echo "== compute time, decode/encode subtracted (gegl base $g0 ms, magick base $m0 ms)"
peer "gaussian blur 20" "GBlur radius 20" "gegl:gaussian-blur std-dev-x=20 std-dev-y=20" "-blur 0x20"
peer "median 5x5" "MedianBitmap 5,5" "gegl:median-blur radius=4 neighborhood=square" "-"
peer "unsharp radius 3" "Unsharp mask radius 3" "gegl:unsharp-mask std-dev=3" "-unsharp 0x3"
peer "adjust HSL" "AdjustHSL" "-" "-"
peer "equalize" "EqualizeExposure 0.3" "-" "-equalize"
