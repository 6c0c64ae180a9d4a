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

# Best of three runs of a command: "wall_ms cpu_ms" (cpu = user + system of all its threads).
best() {
  local bw=999999999 bc=999999999 s e w c
  for _ in 1 2 3; do
    s=$(date +%s%N)
    c=$(/usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%d", ($1 + $2) * 1000 }')
    e=$(date +%s%N)
    w=$(( (e - s) / 1000000 ))
    (( w < bw )) && bw=$w
    (( c < bc )) && bc=$c
  done
  echo "$bw $bc"
}

echo "== ours (4000x3000)"
"$BENCH" "$WORK/in.png" | tee "$WORK/ours.txt"
echo "== ours (1280x720, live preview; goal under 100 ms each)"
"$BENCH" --size 1280x720

# wall and cpu columns of one of our lines
ours() { awk -v n="$1" 'index($0, n) == 1 { print $(NF - 1), $(NF) }' "$WORK/ours.txt"; }

read -r gw0 gc0 < <(best gegl -i "$WORK/in.png" -o "$WORK/g.png")
read -r mw0 mc0 < <(best "$MAGICK" "$WORK/in.png" "$WORK/m.png")
peer() { # name, ours-label, gegl op (or -), magick op (or -)
  local name=$1 label=$2 gop=$3 mop=$4 ow oc gw=- gc=- mw=- mc=- a b
  read -r ow oc < <(ours "$label")
  if [[ $gop != "-" ]]; then
    read -r a b < <(best gegl -i "$WORK/in.png" -o "$WORK/g.png" -- $gop)
    gw=$(( a - gw0 )); gc=$(( b - gc0 ))
  fi
  if [[ $mop != "-" ]]; then
    read -r a b < <(best "$MAGICK" "$WORK/in.png" $mop "$WORK/m.png")
    mw=$(( a - mw0 )); mc=$(( b - mc0 ))
  fi
  awk -v n="$name" -v ow="$ow" -v oc="$oc" -v gw="$gw" -v gc="$gc" -v mw="$mw" -v mc="$mc" '
    function r(o, p) { return (p == "-" || p <= 0) ? "  -  " : sprintf("%5.2f", o / p) }
    BEGIN {
      printf "%-18s wall: ours %7.0f gegl %7s (x%s) magick %7s (x%s) | cpu: ours %7.0f gegl %7s (x%s) magick %7s (x%s)\n",
        n, ow, gw, r(ow, gw), mw, r(ow, mw), oc, gc, r(oc, gc), mc, r(oc, mc) }'
}
echo "== compute time in ms, decode/encode subtracted; (xR) = ours / peer"
echo "   bases: gegl wall $gw0 cpu $gc0, magick wall $mw0 cpu $mc0"
peer "gaussian blur 20" "GBlur radius 20" "gegl:gaussian-blur std-dev-x=20 std-dev-y=20" "-blur 0x20"
peer "median 5x5" "MedianBitmap 5,5" "gegl:median-blur radius=4 neighborhood=square" "-"
peer "unsharp radius 3" "Unsharp mask radius 3" "gegl:unsharp-mask std-dev=3" "-unsharp 0x3"
peer "adjust HSL" "AdjustHSL" "-" "-"
peer "equalize" "EqualizeExposure 0.3" "-" "-equalize"
