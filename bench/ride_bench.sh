#!/usr/bin/env bash
# Measures a ride of the tutorial level: the player headless on the fixed
# clock replays the input of the end-to-end ride test (the menu's tap, the
# start, steering both ways, a charged jump, the pause and resume, a trick off
# a kicker, the loop) and reports what --stats measures over the frames of
# the ride: the main thread's CPU time per frame and its parts (scripts,
# physics per step, animation and skinning, render), the managed bytes
# allocated, and the time each level took to load. The frame-rate limiter of
# the start-up scene is raised to 10000 frames a second, so that its sleep
# does not count as script time. The headless surface draws with the software
# rasteriser: "render" holds culling, the queue's build and the rasterising;
# culling and the queues' build are also shown on their own, and a run with
# --no-render gives the frame without rendering. A second ride of the same
# session gives the managed allocation of a ride once the first has made
# its texts.
#
#     bash bench/ride_bench.sh [BUILD_DIR]
#
# Aims: per frame without rendering at most 0.3 ms of CPU, of which scripts
# 0.15 ms; physics at most 0.1 ms per step; animation and skinning 0.05 ms;
# culling and the render queues 0.15 ms;
# no managed allocation in a steady ride; the level loads in 60 ms. Never run
# as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
source bench/bench_bundle.sh
bench_programs ride_bench "$build"
bench_bundle ride-bench unlimited

# The ride of Tests/LinuxPlayer/RideEndToEndTests.cpp (its RideReplay), up to the
# trick: the hub's play, quick start, the briefing's start and how to play's OK
# (the run starts at frame 360), the ride with the pause corner and the pause
# page's resume, then the trick. Keep the two alike.
cat > "$bundle/ride.txt" <<'REPLAY'
torvu-input-replay 1
0.000 tilt 0 0 -1
1.000 touch 1 began 170 140
1.100 touch 1 ended 170 140
2.000 touch 2 began 170 140
2.100 touch 2 ended 170 140
4.500 touch 3 began 40 380
4.600 touch 3 ended 40 380
5.900 touch 4 began 40 380
6.000 touch 4 ended 40 380
6.500 tilt 0 0.4 -1
7.500 tilt 0 -0.4 -1
8.500 tilt 0 0 -1
9.000 touch 5 began 160 240
9.600 touch 5 ended 160 240
11.000 touch 6 began 300 20
11.100 touch 6 ended 300 20
12.400 touch 7 began 160 380
12.500 touch 7 ended 160 380
35.667 touch 8 began 80 400
37.167 touch 8 ended 80 400
REPLAY

stat() { # stat NAME OUTPUT -> the value after "NAME: "
  printf '%s\n' "$2" | sed -n "s/^  $1: //p"
}

# The menu and the level's load take the first 400 frames; the steady ride
# is what the longer run adds to the shorter one.
short=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$bundle/ride.txt" --frames 400)
long=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$bundle/ride.txt" --frames 2200)
# The same ride with --no-render: every frame's game work (the GUI's repaint
# included, its draw calls dropped) without any camera rendering.
bare=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --no-render --stats --replay "$bundle/ride.txt" --frames 2200)
echo "tutorial ride, 2200 frames (the ride from frame 361), headless, fixed clock:"
echo "  main thread: $(stat 'main thread cpu' "$long")"
echo "  scripts:     $(stat scripts "$long")"
echo "  loop means:  $(stat 'player loop means' "$long")"
echo "  physics:     $(stat 'fixed steps' "$long")"
echo "  culling and render queues: $(stat 'culling and render queues' "$long")"
echo "  without rendering: main thread $(stat 'main thread cpu' "$bare")"
echo "                     loop means: $(stat 'player loop means' "$bare")"
echo "  allocations: $(stat 'managed allocations' "$long") (first 400 frames: $(stat 'managed allocations' "$short"))"
# A second ride of the same session: after the first, the results' continue
# and the menu's button back to the hub, then the same input 45 s later. Texts
# kept from the first ride are not made again; what this ride allocates is
# the steady figure.
awk 'NR == 1 { print; next } { print } END {
       print "42.000 touch 20 began 40 380"; print "42.100 touch 20 ended 40 380"
       print "43.000 touch 21 began 40 380"; print "43.100 touch 21 ended 40 380" }' "$bundle/ride.txt" > "$bundle/rides.txt"
awk 'NR > 2 { if ($2 == "touch") $3 += 30; printf "%.3f", $1 + 45; $1 = ""; print }' "$bundle/ride.txt" >> "$bundle/rides.txt"
again_short=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$bundle/rides.txt" --frames 3100)
again_long=$("$player" --data "$bundle" --headless --fixed-clock --unpaced --stats --replay "$bundle/rides.txt" --frames 4900)
allocated() { # allocated OUTPUT -> the bytes of the "managed allocations" line
  stat 'managed allocations' "$1" | sed 's/ .*//'
}
echo "  allocations in a second ride (frames 3101-4900): $(($(allocated "$again_long") - $(allocated "$again_short"))) bytes"
echo "  level loads (start-up, menu, tutorial), ms:"
printf '%s\n' "$long" | sed -n 's/^End Load File completely /    /p'
