#!/usr/bin/env bash
# Measures the managed allocation of the menu's pages: the player headless on
# the fixed clock taps its way from the hub to a page (the hub itself, the
# level list, the board shop, the animation slots with the preview rider),
# stays there, and reports the managed bytes allocated per frame while it
# stays. The level list is dragged up and down while it is measured, so that
# its rows move. Each page is run twice, for 400 and for 1000 frames: the
# figure is what the longer run adds, per frame of the 600 it adds.
#
#     bash bench/menu_bench.sh [BUILD_DIR]
#
# Aim: no managed allocation while a page stands. Never run as a pass/fail
# test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
source bench/bench_bundle.sh
bench_programs menu_bench "$build"
bench_bundle menu-bench unlimited

# Taps in view pixels of the portrait surface: a button at (x, y) of the
# 480 x 320 landscape layout is tapped at (319 - y, x).
header='torvu-input-replay 1
0.000 tilt 0 0 -1'
printf '%s\n' "$header" > "$bundle/hub.txt"
printf '%s\n' "$header" \
  '1.000 touch 1 began 169 140' '1.100 touch 1 ended 169 140' \
  '2.000 touch 2 began 109 140' '2.100 touch 2 ended 109 140' > "$bundle/list.txt"
# Drags on the list, along the layout's y (the view's x) and right of the
# rows' buttons: up for a tenth of a second, then down, every two seconds.
for second in 7 9 11 13 15; do
  t=$second
  {
    echo "$t.000 touch 1$second began 60 260"
    for step in 1 2 3 4 5 6 7 8 9; do
      echo "$t.0${step}0 touch 1$second moved $((60 + 20 * step)) 260"
    done
    echo "$t.100 touch 1$second ended 240 260"
    echo "$t.500 touch 2$second began 240 260"
    for step in 1 2 3 4 5 6 7 8 9; do
      echo "$t.5${step}0 touch 2$second moved $((240 - 20 * step)) 260"
    done
    echo "$t.600 touch 2$second ended 60 260"
  } >> "$bundle/list.txt"
done
printf '%s\n' "$header" \
  '1.000 touch 1 began 109 140' '1.100 touch 1 ended 109 140' \
  '2.000 touch 2 began 109 140' '2.100 touch 2 ended 109 140' > "$bundle/shop.txt"
printf '%s\n' "$header" \
  '1.000 touch 1 began 109 140' '1.100 touch 1 ended 109 140' \
  '2.000 touch 2 began 49 140' '2.100 touch 2 ended 49 140' > "$bundle/moves.txt"

allocated() { # allocated REPLAY FRAMES -> managed bytes over the run
  "$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$1" --frames "$2" |
    sed -n 's/^  managed allocations: \([0-9-]*\) bytes.*/\1/p'
}

echo "menu pages, bytes of managed allocation per frame (frames 400 to 1000), headless, fixed clock:"
for page in hub list shop moves; do
  short=$(allocated "$bundle/$page.txt" 400)
  long=$(allocated "$bundle/$page.txt" 1000)
  case $page in
    hub) name="hub" ;;
    list) name="level list (dragged)" ;;
    shop) name="board shop" ;;
    moves) name="animation slots" ;;
  esac
  awk -v name="$name" -v s="$short" -v l="$long" 'BEGIN { printf "  %-22s %8.1f\n", name ":", (l - s) / 600 }'
done
