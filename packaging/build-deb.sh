#!/usr/bin/env bash
# Builds Nembrel in Release and makes the Debian package build/deb/nembrel_<version>_<arch>.deb;
# runs lintian on it when lintian is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/deb}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEMBREL_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$BUILD_DIR" -j"$(nproc)"
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/nembrel_*.deb)
echo "Package: $deb"
if command -v lintian >/dev/null 2>&1; then
  lintian --info "$deb"
else
  echo "lintian is not installed (apt-get install lintian); the package was not linted"
fi
