#!/usr/bin/env bash
# Measures the player headless on the two bench scenes, each 300 cubes drawn
# lit and fogged by one camera: "Bench", where each cube's behaviour turns it
# about one axis, and "BenchHeavy", where it turns it about two axes and bobs
# it on a sine of the time. Reports start-up to the first frame, the time of
# a rendered frame and its render and script parts, the managed bytes the
# frames after the first allocated, and peak resident set, as reported by
# --stats. The headless surface draws with the software rasteriser, so the
# render part measures the CPU side of the pipeline and the rasterising
# together; the scripts' part counts no rendering.
#
#     bash bench/player_bench.sh [BUILD_DIR] [FRAMES] [STARTUP_RUNS]
#
# Aims: start-up to first frame under 100 ms; the scripts' part of a frame
# (300 Updates) under 0.1 ms in either scene, allocating nothing. Never run
# as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${2:-1000}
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

# build_scene SCENE -> a bundle folder whose first level is the scene.
build_scene() {
  mkdir -p "$bundle/$1"
  "$builder" --first-scene "$1" "$bundle/$1/Data" >/dev/null
  printf '%s\n' "$bundle/$1"
}

stat() { # stat NAME OUTPUT -> the value after "NAME: "
  printf '%s\n' "$2" | sed -n "s/^  $1: //p"
}

# mean() PHASE OUTPUT -> "N ms", the phase's mean from the player loop line.
mean() {
  printf '%s\n' "$2" | sed -n "s/^  player loop means:.* $1 \([0-9.]* ms\).*/\1/p"
}

measure() { # measure SCENE DESCRIPTION
  local data out
  data=$(build_scene "$1")
  echo "$1 scene: $2, $frames frames, headless, unpaced"
  out=$("$player" --data "$data" --headless --unpaced --frames "$frames" --stats)
  echo "  frame time:  $(stat 'frame cpu' "$out") (the rendered scene)"
  echo "  render:      $(mean render "$out") mean"
  echo "  scripts:     $(stat scripts "$out") (no rendering)"
  echo "  allocations: $(stat 'managed allocations' "$out")"
  echo "  peak rss:    $(stat 'peak rss' "$out")"
}

measure Bench "300 cubes turning about one axis"
measure BenchHeavy "300 cubes turning about two axes and bobbing"

data=$bundle/Bench
echo "start-up to first frame over $runs runs:"
for _ in $(seq "$runs"); do
  out=$("$player" --data "$data" --headless --unpaced --frames 1 --stats)
  echo "  $(stat 'startup to first frame' "$out")"
done
