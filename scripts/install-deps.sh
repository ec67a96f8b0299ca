#!/usr/bin/env bash
# Installs every Debian package that building and testing the project needs,
# skipping those already installed. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  file  # cpack -G DEB finds the binaries for dpkg-shlibdeps with it
  g++-multilib
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libfreetype-dev libfontconfig-dev libpng-dev
  fonts-arphic-uming
  # Test fixtures of font resolution: a second font with Traditional Chinese
  # coverage, and a font without it.
  fonts-droid-fallback fonts-dejavu-core
  libsdl2-dev
  # The demo host's screenshots are taken on a virtual X display.
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
