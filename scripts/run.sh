#!/usr/bin/env bash
# Builds Nembrel in Release and starts it; the optional argument is the folder to search.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEMBREL_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" -j"$(nproc)"
exec "$BUILD_DIR/src/nembrel" "$@"
