#!/usr/bin/env bash
# Installs every Debian package the engine, its tools and its tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev
  mono-devel libmono-2.0-dev mono-mcs
  libopenal-dev
  libbullet-dev
  libcurl4-openssl-dev
  liblzma-dev xz-utils
  libpng-dev libjpeg-dev zlib1g-dev
  libmpg123-dev
  xvfb clang libclang-rt-14-dev
  fonts-dejavu-core
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${packages[@]}"
