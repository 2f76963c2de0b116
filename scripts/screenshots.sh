#!/usr/bin/env bash
# Makes the README's two pictures: docs/hub.png, the hub as the game opens on
# a fresh save, and docs/ride.png, a moment of a replayed ride of the first
# level. The built player runs headless on the fixed clock with a replay that
# taps through the menu's pages (the hub's play, quick run, the briefing's
# start, how to play's OK) and then rides; it dumps the two frames, which are
# turned upright as the window shows them (480 x 320). The same build gives
# the same pictures every time.
#
#     bash scripts/screenshots.sh [BUILD_DIR]   (default build; after a build
#                                                of TorvuPlayerApp and TorvuPlayerData)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
if [ ! -x "$player" ] || [ ! -f "$build/Data/mainData" ]; then
  echo "screenshots: $player or its data folder is not built (cmake --build $build --target TorvuPlayerApp TorvuPlayerData)" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/torvu-screenshots-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# A fresh save and preferences, never the user's own.
export TORVU_PREFS_DIR="$scratch/prefs" TORVU_SAVE_DIR="$scratch/saves"
mkdir -p "$TORVU_SAVE_DIR"

# Frames of 1/60 s. Touches are points of the 320 x 480 portrait surface: the
# landscape GUI point (x, y) is the surface point (320 - y, x).
hub_frame=50
ride_frame=1000
cat >"$scratch/ride.replay" <<'REPLAY'
torvu-input-replay 1
0.000 tilt 0 0 -1
# The hub's play, quick run, the briefing's start, how to play's OK: the run
# starts at frame 360.
1.000 touch 1 began 170 140
1.100 touch 1 ended 170 140
2.000 touch 2 began 170 140
2.100 touch 2 ended 170 140
4.500 touch 3 began 40 380
4.600 touch 3 ended 40 380
5.900 touch 4 began 40 380
5.950 touch 4 ended 40 380
# Carving to the right, over a kicker: a landing scores its air time.
8.500 tilt 0 -0.4 -1
REPLAY

"$player" --data "$build" --headless --fixed-clock --unpaced --replay "$scratch/ride.replay" \
  --frames "$ride_frame" --dump-frames "$hub_frame,$ride_frame" --dump-dir "$scratch/frames" >"$scratch/log" 2>&1 || {
  cat "$scratch/log" >&2
  echo "screenshots: the player failed" >&2
  exit 1
}
mkdir -p docs
python3 scripts/upright_png.py "$(printf '%s/frames/frame-%06d.png' "$scratch" "$hub_frame")" docs/hub.png
python3 scripts/upright_png.py "$(printf '%s/frames/frame-%06d.png' "$scratch" "$ride_frame")" docs/ride.png
echo "screenshots: docs/hub.png (frame $hub_frame) and docs/ride.png (frame $ride_frame)"
