#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine for building and testing; safe to run again.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libbenchmark-dev
  # The win32 threading variant builds the module and the preview host, the posix one the tests.
  binutils-mingw-w64-i686 gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix
  wine wine32 xvfb xauth x11-utils imagemagick
  # scripts/package.sh, and the tests that unpack its zip
  zip unzip
  # GNU time: the picture tests and scripts/bench_gif.sh read the preview host's peak memory.
  time
  # Wine's own fonts: Marlett for the caption buttons, MS Sans Serif for the settings dialog.
  fonts-wine
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  missing+=(wine32)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
