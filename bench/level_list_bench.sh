#!/usr/bin/env bash
# Measures the level list page (30 rows, the first few on screen) held
# still: the player headless on the fixed clock with --no-render (the GUI's
# layout and repaint run, their draw calls are dropped, no camera renders)
# replays the hub's play and the play page's level list, then waits on the
# list. The page's cost per frame is what a long wait adds to a short one:
# the difference of the main thread's CPU time over the two runs, divided by
# the frames between them.
#
#     bash bench/level_list_bench.sh [BUILD_DIR] [FRAMES]
#
# Aim: at most 0.3 ms of CPU per frame. Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${2:-1200}
source bench/bench_bundle.sh
bench_programs level_list_bench "$build"
bench_bundle list-bench unlimited

# Surface points (portrait 320 x 480) of the landscape GUI's buttons: the
# hub's play, then the play page's level list (GUI 30,180 220x60).
cat > "$bundle/list.txt" <<'REPLAY'
torvu-input-replay 1
0.000 tilt 0 0 -1
1.000 touch 1 began 170 140
1.100 touch 1 ended 170 140
2.000 touch 2 began 110 140
2.100 touch 2 ended 110 140
REPLAY

# total_ms OUTPUT -> the main thread's CPU time over the counted frames.
total_ms() {
  printf '%s\n' "$1" | awk '
    /^  frames: / { frames = $2 }
    /^  main thread cpu: / { sub(",", "", $5); mean = $5 }
    END { printf "%.6f %d\n", frames * mean, frames }'
}

run() {
  "$player" --data "$bundle" --headless --fixed-clock --unpaced --no-render --stats \
    --replay "$bundle/list.txt" --frames "$1"
}
# The list is up after the second tap and the page's fade: from frame 200.
short=$(run 240)
long=$(run $((240 + frames)))
read -r short_ms short_frames <<<"$(total_ms "$short")"
read -r long_ms long_frames <<<"$(total_ms "$long")"
echo "level list page (30 rows), $frames frames held, headless, fixed clock, no rendering:"
awk -v a="$long_ms" -v b="$short_ms" -v n=$((long_frames - short_frames)) \
  'BEGIN { printf "  main thread cpu per frame: %.4f ms over %d frames\n", (a - b) / n, n }'
echo "  scripts (whole run): $(printf '%s\n' "$long" | sed -n 's/^  scripts: //p')"
echo "  allocations: $(printf '%s\n' "$long" | sed -n 's/^  managed allocations: //p')"
