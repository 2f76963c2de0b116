#!/usr/bin/env bash
# Installs every Debian package the engine, its tools and its tests need, and
# those the next subsystems are planned on; nothing else.
# Safe to run again: it asks dpkg-query first and runs apt-get (update, then
# install) only when a package is missing, and then only for those packages.
set -euo pipefail

packages=(
  # the build, the tests and the benchmarks
  build-essential cmake ninja-build ccache mold pkg-config git python3
  libgtest-dev libbenchmark-dev
  # the engine and the player
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev
  mono-devel libmono-2.0-dev mono-mcs
  libopenal-dev
  libbullet-dev
  libcurl4-openssl-dev
  liblzma-dev xz-utils
  libpng-dev libjpeg-dev zlib1g-dev
  libmpg123-dev
  # the shader language's scanner and grammar generators
  flex bison
  # the data builder's scene files, OBJ meshes and font rasterising, the download tests' server
  nlohmann-json3-dev libtinyobjloader-dev libfreetype-dev fonts-dejavu-core libcpp-httplib-dev
  # fuzzing, and the tree's formatting
  clang libclang-rt-14-dev clang-format
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed." >&2
  exit 0
fi
echo "install-deps: installing ${missing[*]}" >&2

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
