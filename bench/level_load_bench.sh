#!/usr/bin/env bash
# Measures a level load as a player meets it: the player headless on the
# fixed clock, drawing, replays the hub's play and quick start, and the
# screen fader then loads the tutorial level. Reported per run: the frame
# that loaded the level, from its start (the load asked for by the fader on
# the frame before) to the end of the level's first frame, drawn; and the
# engine's own figure for reading the level's file ("End Load File
# completely", in ms). The fader's fade before it is game time (a fixed
# number of frames), not load work. Medians over several runs.
#
#     bash bench/level_load_bench.sh [BUILD_DIR] [RUNS]
#
# Aim: the load and first ride frame within 60 ms. Never run as a pass/fail
# test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-7}
source bench/bench_bundle.sh
bench_programs level_load_bench "$build"
bench_bundle load-bench

# The hub's play and the play page's quick start (surface points).
cat > "$bundle/load.txt" <<'REPLAY'
torvu-input-replay 1
0.000 tilt 0 0 -1
1.000 touch 1 began 170 140
1.100 touch 1 ended 170 140
2.000 touch 2 began 170 140
2.100 touch 2 ended 170 140
REPLAY


loads=() files=()
echo "tutorial level load after the quick start tap, headless, drawn, $runs runs (ms):"
for run in $(seq "$runs"); do
  rm -rf "$TORVU_SAVE_DIR" && mkdir -p "$TORVU_SAVE_DIR"
  out=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$bundle/load.txt" --frames 300)
  line=$(printf '%s\n' "$out" | grep '^  level [0-9]* "Tutorial":' || true)
  if [ -z "$line" ]; then
    echo "level_load_bench: run $run never loaded the tutorial level" >&2
    exit 1
  fi
  load=$(printf '%s\n' "$line" | sed -n 's/.*load and first frame mean \([0-9.]*\) ms.*/\1/p')
  frame=$(printf '%s\n' "$line" | sed -n 's/.*first frame \([0-9]*\) at.*/\1/p')
  file=$(printf '%s\n' "$out" | sed -n 's/^End Load File completely //p' | tail -n 1)
  file=$(awk -v v="$file" 'BEGIN { printf "%.1f", v }')
  echo "  run $run: load and first frame $load (frame $frame), reading the file $file"
  loads+=("$load") files+=("$file")
done
echo "median: load and first frame $(median "${loads[@]}") ms, reading the file $(median "${files[@]}") ms"
