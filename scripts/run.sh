#!/usr/bin/env bash
# Installs what is needed, builds the engine, the game's scripts and its data,
# and runs the game: in a window where there is a display, else headless for
# a fixed number of frames, printing the frame statistics.
#
#     bash scripts/run.sh [player options]   (see torvu-player --help)
#
# TORVU_SKIP_INSTALL=1 skips the package check; TORVU_HEADLESS_FRAMES
# sets the length of a headless run (600 frames, ten seconds); TORVU_BUILD_DIR
# and TORVU_JOBS choose the build folder (build) and the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TORVU_SKIP_INSTALL:-0}" != "1" ]; then
  bash scripts/install-deps.sh
fi

build=${TORVU_BUILD_DIR:-build}
jobs=${TORVU_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The player, and the data folder <build>/Data that the build makes for it.
cmake --build "$build" -j "$jobs" --target TorvuPlayerApp TorvuPlayerData

player=$build/PlatformDependent/LinuxPlayer/torvu-player
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$player" --data "$build" "$@"
fi
echo "No display: running ${TORVU_HEADLESS_FRAMES:-600} frames headless." >&2
exec "$player" --data "$build" --headless --frames "${TORVU_HEADLESS_FRAMES:-600}" --stats "$@"
