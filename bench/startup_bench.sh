#!/usr/bin/env bash
# Measures the game's start-up: the player headless, from the process's start
# to the end of the hub's first frame (the start-up scene's first frame asks
# for the menu; the next frame loads it and draws it), over several runs,
# with the game's own data as the build makes it (the start-up scene's frame
# limiter included: it holds back the frames after the first). Also
# reports each run's process CPU time (user and system, all threads), which a
# busy machine disturbs less than the wall clock, and the medians.
#
#     bash bench/startup_bench.sh [BUILD_DIR] [RUNS]
#
# Aim: the hub's first frame within 200 ms. Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-10}
source bench/bench_bundle.sh
bench_programs startup_bench "$build"
bench_bundle startup-bench


hubs=() firsts=() cpus=()
echo "start-up to the hub's first frame, headless, $runs runs (ms):"
for run in $(seq "$runs"); do
  times=$bundle/times.txt
  out=$(/usr/bin/env TIMEFORMAT='%U %S' bash -c 'time "$@" 2>/dev/null' _ \
    "$player" --data "$bundle" --headless --unpaced --frames 2 --stats 2>"$times")
  hub=$(printf '%s\n' "$out" | sed -n 's/^  level 1 "[^"]*": first frame 2 at \([0-9.]*\) ms.*/\1/p')
  first=$(printf '%s\n' "$out" | sed -n 's/^  startup to first frame: \([0-9.]*\) ms/\1/p')
  cpu=$(awk '{printf "%.1f", ($1 + $2) * 1000}' "$times")
  if [ -z "$hub" ]; then
    echo "startup_bench: run $run never showed the hub" >&2
    printf '%s\n' "$out" | grep -v 'class registered' >&2
    exit 1
  fi
  echo "  run $run: hub $hub, start-up scene's first frame $first, process cpu $cpu"
  hubs+=("$hub") firsts+=("$first") cpus+=("$cpu")
done
echo "median: hub $(median "${hubs[@]}") ms, start-up scene's first frame $(median "${firsts[@]}") ms," \
  "process cpu $(median "${cpus[@]}") ms"
