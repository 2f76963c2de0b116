#!/usr/bin/env bash
# Measures physics and scripts together: the player headless on the physics
# bench scenes, "BenchPhysics100" and "BenchPhysics500" (B boxes of 1 m
# dropped 6 to 8 m onto a bumpy 20 degree slope of 8,192 triangles with a
# mesh collider, where they land, tumble and come to rest; 300 cubes whose
# script turns them about two axes and bobs them; a camera following the
# first box; one light), each for FRAMES frames with rendering and with
# --no-render. The scenes' SteadyClock script makes every frame one fixed step
# of 1/60 s, so each run simulates the same FRAMES / 60 seconds however fast
# it goes. Then the same boxes and slope in bare Bullet
# (build/bench/PhysicsBulletBench), to set the engine's physics step beside.
# Takes a few minutes.
#
#     bash bench/physics_bench.sh [BUILD_DIR] [FRAMES] [RUNS]
#
# Per run it prints the CPU time of a frame (the tick's time on the
# monotonic clock, and the main thread's own CPU time, which leaves out the
# software rasteriser's other threads), its physics, scripts and render
# parts, the physics time per fixed step, start-up to the end of the first
# frame and peak resident set, as reported by --stats. Runs without rendering
# are made RUNS times (default 3), each followed by bare Bullet's five runs of
# the same scene, and the fastest of each side is shown, so that the two
# figures compare like with like on a busy machine. The comparison holds for
# FRAMES = 600, bare Bullet's step count.
#
# Aims: the engine's physics step within 1.1x of bare Bullet's; B = 100 with
# its 300 scripts under 0.8 ms per frame without rendering. Never run as a
# pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${2:-600}
runs=${3:-3}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
builder=$build/Tools/DataBuilder/torvu-databuilder
bullet=$build/bench/PhysicsBulletBench
for program in "$player" "$builder" "$bullet"; do
  if [ ! -x "$program" ]; then
    echo "physics_bench: $program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

bundle=$(mktemp -d /tmp/torvu-physics-bench-XXXXXX)
trap 'rm -rf "$bundle"' EXIT
# The runs' preferences stay in the scratch folder, away from the user's own.
export TORVU_PREFS_DIR="$bundle/prefs"

stat() { # stat NAME OUTPUT -> the value after "NAME: "
  printf '%s\n' "$2" | sed -n "s/^  $1: //p"
}

# mean PHASE OUTPUT -> "N ms", the phase's mean from the player loop line.
mean() {
  printf '%s\n' "$2" | sed -n "s/^  player loop means:.* $1 \([0-9.]* ms\).*/\1/p"
}

# The engine's physics per step for each box count, for the comparison.
declare -A engine_step

report() { # report MODE OUTPUT
  local out=$2 steps
  steps=$(stat 'fixed steps' "$out")
  echo "  $1:"
  echo "    frame cpu:       $(stat 'frame cpu' "$out")"
  echo "    main thread cpu: $(stat 'main thread cpu' "$out" | sed 's/, 99th.*//')"
  echo "    physics:         $(mean physics "$out") a frame; ${steps#*, }, ${steps%%,*} steps"
  echo "    scripts:         $(stat scripts "$out")"
  echo "    render:          $(mean render "$out") a frame"
  echo "    start-up:        $(stat 'startup to first frame' "$out") to the end of the first frame"
  echo "    peak rss:        $(stat 'peak rss' "$out")"
}

step_of() { # step_of OUTPUT -> the physics per step, in ms
  stat 'fixed steps' "$1" | sed -n 's/.*physics per step \([0-9.]*\) ms/\1/p'
}

# raw_step CSV BOXES COMPOUND -> bare Bullet's ms per step from its CSV output.
raw_step() {
  printf '%s\n' "$1" | awk -F, -v name="boxes:$2/compound:$3/" '
    NR == 1 { gsub(/"/, ""); for (i = 1; i <= NF; i++) if ($i == "ms_per_step") column = i }
    index($1, name) { print $column }'
}

# smaller A B -> whichever is smaller (B when A is empty)
smaller() {
  if [ -z "$1" ] || awk -v a="$2" -v b="$1" 'BEGIN { exit !(a < b) }'; then echo "$2"; else echo "$1"; fi
}

declare -A raw_best
for boxes in 100 500; do
  data=$bundle/BenchPhysics$boxes
  mkdir -p "$data"
  "$builder" --first-scene "BenchPhysics$boxes" "$data/Data" >/dev/null
  echo "BenchPhysics$boxes: $boxes boxes on the slope and 300 scripted cubes, $frames frames, headless, unpaced"
  report rendered "$("$player" --data "$data" --headless --unpaced --frames "$frames" --stats)"
  # Without rendering, the fastest of a few runs, each followed by bare
  # Bullet's runs of the same scene: on a busy machine the fastest is the
  # least disturbed, and the two sides share the same stretch of time.
  best="" best_out="" all=""
  for _ in $(seq "$runs"); do
    out=$("$player" --data "$data" --headless --unpaced --frames "$frames" --stats --no-render)
    step=$(step_of "$out")
    all="$all $step"
    if [ "$(smaller "$best" "$step")" = "$step" ]; then
      best=$step best_out=$out
    fi
    raw=$("$bullet" --benchmark_format=csv --benchmark_filter="boxes:$boxes/" 2>/dev/null)
    for compound in 0 1; do
      raw_best[$boxes,$compound]=$(smaller "${raw_best[$boxes,$compound]:-}" "$(raw_step "$raw" "$boxes" "$compound")")
    done
  done
  report "no-render (the fastest of $runs runs by physics per step:$all ms)" "$best_out"
  engine_step[$boxes]=$best
done

echo "bare Bullet, the same boxes and slope, 600 steps of 1/60 s, the fastest of $((5 * runs)) runs:"
for boxes in 100 500; do
  for compound in 0 1; do
    step=${raw_best[$boxes,$compound]}
    layout=$([ "$compound" = 1 ] && echo "compound shapes (as the kit builds them)" || echo "bare shapes")
    engine=${engine_step[$boxes]}
    ratio=$(awk -v e="$engine" -v r="$step" 'BEGIN { if (r > 0) printf ", engine %.4f ms = %.2fx", e, e / r }')
    printf '  %3d boxes, %s: %.4f ms per step%s\n' "$boxes" "$layout" "$step" "$ratio"
  done
done
