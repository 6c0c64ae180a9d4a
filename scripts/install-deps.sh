#!/usr/bin/env bash
# Installs the Debian packages Nembrel needs to build, test and run.
# Idempotent and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-qpa-plugins libqt6svg6 libgl-dev
  libglib2.0-dev
  # A photo's metadata (EXIF, XMP, IPTC) and JPEG coding kept on save.
  libexiv2-dev libjpeg62-turbo-dev
  xdg-utils
  # Packaging and its checks: cpack -G DEB with the library scan, the desktop
  # entry, metainfo and manual page validators.
  dpkg-dev file desktop-file-utils appstream man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
