#!/usr/bin/env bash
# Soaks the player headless at its real 1/60 s pace and prints the frame-time
# distribution from --stats: the tick's wall time (mean, 99th and 99.9th
# percentile, max) and the main thread's own CPU time in each tick, which is
# the engine's work without the waits for the rasteriser's threads or for a
# processor on a busy machine. Then the peak resident set.
#
#     bash bench/player_soak.sh [BUILD_DIR] [SECONDS] [steady|loads]
#
# "steady" (the default) runs the first level as it is; "loads" taps once a
# second, so that the level switcher loads a level every second (each load
# ends with a full collection of the script heap). Aim: a steady scene's
# main-thread time under 4 ms at the 99.9th percentile over 600 seconds.
# Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-600}
mode=${3:-steady}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
if [ ! -x "$player" ] || [ ! -f "$build/Data/mainData" ]; then
  echo "player_soak: $player or its data folder is not built (cmake --build $build)" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/torvu-soak-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export TORVU_PREFS_DIR="$scratch/prefs"
frames=$((seconds * 60))
args=(--data "$build" --headless --frames "$frames" --stats)
case "$mode" in
  steady) ;;
  loads)
    {
      echo "torvu-input-replay 1"
      for ((i = 1; i < seconds; i++)); do
        echo "$i.000 touch $i began 160 240"
        echo "$i.050 touch $i ended 160 240"
      done
    } >"$scratch/taps.replay"
    args+=(--replay "$scratch/taps.replay")
    ;;
  *)
    echo "player_soak: the mode is steady or loads, not $mode" >&2
    exit 2
    ;;
esac

echo "soak: $mode, $seconds s ($frames frames), headless at 60 frames a second"
"$player" "${args[@]}" | sed -n -e '/^  frame cpu/p' -e '/^  main thread cpu/p' -e '/^  peak rss/p'
