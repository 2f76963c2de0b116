#!/usr/bin/env bash
# Measures the player headless on the bench scene (300 game objects, each
# with a behaviour whose Update does some work): start-up to the first frame,
# CPU time per frame and peak resident set, as reported by --stats.
#
#     bash bench/player_bench.sh [BUILD_DIR] [FRAMES] [STARTUP_RUNS]
#
# Aims: start-up to first frame under 100 ms; a frame of 300 Updates with
# nothing drawn under 0.1 ms. Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${2:-600}
runs=${3:-5}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
builder=$build/Tools/DataBuilder/torvu-databuilder
for program in "$player" "$builder"; do
  if [ ! -x "$program" ]; then
    echo "player_bench: $program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

bundle=$(mktemp -d /tmp/torvu-bench-XXXXXX)
trap 'rm -rf "$bundle"' EXIT
# The runs' preferences stay in the scratch folder, away from the user's own.
export TORVU_PREFS_DIR="$bundle/prefs"
"$builder" --first-scene Bench "$bundle/Data" >/dev/null

stat() { # stat NAME OUTPUT -> the value after "NAME: "
  printf '%s\n' "$2" | sed -n "s/^  $1: //p"
}

echo "bench scene: 300 behaviours, $frames frames, headless, unpaced"
out=$("$player" --data "$bundle" --headless --unpaced --frames "$frames" --stats)
echo "  frame cpu:   $(stat 'frame cpu' "$out")"
echo "  scripts:     $(stat scripts "$out")"
echo "  peak rss:    $(stat 'peak rss' "$out")"

echo "start-up to first frame over $runs runs:"
for _ in $(seq "$runs"); do
  out=$("$player" --data "$bundle" --headless --unpaced --frames 1 --stats)
  echo "  $(stat 'startup to first frame' "$out")"
done
