#!/usr/bin/env bash
# Soaks the whole game: the player headless on the fixed clock, unpaced, goes
# round the menus and the tutorial's ride again and again for SECONDS of wall
# time, steered by a replay of the same cycle repeated: on the hub, Change gear
# and back, Play, All runs with a drag of the list and back, Play and Quick run,
# the briefing and how to play, a ride with steering both ways, a charged jump,
# the pause and its Continue and a trick held in the air, the results, More and
# Main menu back to the hub (which saves). The start-up scene's frame-rate
# limiter is raised to 10000 frames a second so that it does not hold the run
# to 60.
#
#     bash bench/game_soak.sh [BUILD_DIR] [SECONDS]    (default build, 600)
#
# Pin it to spare cores, e.g. `taskset -c 2-7 bash bench/game_soak.sh`. It
# checks, and exits with 1 when one fails:
#   - memory stays flat: the peak resident set at the end is within 5% of the
#     peak after the first minute (after half of a run shorter than two);
#   - the log holds no error line (nothing with "rror" or "Exception");
#   - the main thread's CPU time per frame is at most 4 ms at the 99.9th
#     percentile (what --stats measures);
#   - the cycles went round: every cycle loads the tutorial and the menu once,
#     and the save's points grew.
# It prints the statistics' slowest frames (which level, whether the frame
# loaded it, where its time went) to explain the percentile.
# Never run as a pass/fail test in CI: ten minutes of a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${2:-600}
case "$seconds" in
  '' | *[!0-9]*)
    echo "game_soak: SECONDS is a whole number, not $seconds" >&2
    exit 2
    ;;
esac
if [ "$seconds" -lt 10 ]; then
  echo "game_soak: run at least 10 seconds" >&2
  exit 2
fi
player=$build/PlatformDependent/LinuxPlayer/torvu-player
builder=$build/Tools/DataBuilder/torvu-databuilder
for program in "$player" "$builder"; do
  if [ ! -x "$program" ]; then
    echo "game_soak: $program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

scratch=$(mktemp -d /tmp/torvu-game-soak-XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export TORVU_PREFS_DIR="$scratch/prefs" TORVU_SAVE_DIR="$scratch/saves"
mkdir -p "$TORVU_SAVE_DIR"

cp -r Content "$scratch/Content"
sed -i 's/"targetRate": 60/"targetRate": 10000/' "$scratch/Content/Scenes/Startup.json"
"$builder" --content "$scratch/Content" "$scratch/Data" >"$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log" >&2
  echo "game_soak: the data builder failed" >&2
  exit 1
}

# One cycle of the replay, from the hub, in seconds from its start. Touches are
# points of the 320 x 480 portrait surface: the landscape GUI point (x, y) of
# the menu's 480 x 320 layout is the surface point (320 - y, x).
cycle_seconds=52
cycle() { # cycle START FIRST_FINGER
  awk -v start="$1" -v finger="$2" '
    function at(t) { return sprintf("%.3f", start + t) }
    function tap(t, gx, gy) {
      printf "%s touch %d began %d %d\n", at(t), finger, 320 - gy, gx
      printf "%s touch %d ended %d %d\n", at(t + 0.1), finger, 320 - gy, gx
      finger++
    }
    BEGIN {
      tap(1.0, 140, 210)   # the hub: Change gear
      tap(2.0, 432, 30)    # Back
      tap(3.0, 140, 150)   # Play
      tap(4.0, 140, 210)   # All runs
      # A drag up the right of the level list, clear of its rows: it scrolls.
      printf "%s touch %d began %d %d\n", at(4.5), finger, 320 - 250, 400
      for (k = 1; k <= 10; k++)
        printf "%s touch %d moved %d %d\n", at(4.5 + 0.05 * k), finger, 320 - 250 + 15 * k, 400
      printf "%s touch %d ended %d %d\n", at(5.1), finger, 320 - 100, 400
      finger++
      tap(6.0, 432, 30)    # Exit, back to the hub
      tap(7.0, 140, 150)   # Play
      tap(8.0, 140, 150)   # Quick run: the tutorial, through the fade
      tap(10.5, 380, 280)  # the briefing: Start
      tap(11.9, 380, 280)  # how to play: OK; the run starts
      printf "%s tilt 0 0.4 -1\n", at(12.5)
      printf "%s tilt 0 -0.4 -1\n", at(13.5)
      printf "%s tilt 0 0 -1\n", at(14.5)
      # A charged jump: held for 36 frames, then let go.
      printf "%s touch %d began 160 240\n", at(15.0), finger
      printf "%s touch %d ended 160 240\n", at(15.6), finger
      finger++
      tap(17.0, 20, 20)    # the pause corner
      tap(18.4, 380, 160)  # the pause page: Continue
      # A trick off a kicker, held in the lower right quarter.
      printf "%s touch %d began 80 400\n", at(41.667), finger
      printf "%s touch %d ended 80 400\n", at(43.167), finger
      finger++
      tap(47.5, 380, 280)  # the results: More
      tap(48.5, 380, 280)  # after the run: Main menu, which saves
    }'
}
# Enough cycles for a run at 2000 frames a second.
cycles=$((seconds * 2000 / 60 / cycle_seconds + 2))
{
  echo "torvu-input-replay 1"
  echo "0.000 tilt 0 0 -1"
  for ((c = 0; c < cycles; c++)); do
    cycle $((c * cycle_seconds)) $((c * 100 + 1))
  done
} >"$scratch/soak.replay"

# Far more frames than the run can draw: it is stopped by time.
"$player" --data "$scratch" --headless --fixed-clock --unpaced --stats --replay "$scratch/soak.replay" \
  --frames 100000000 >"$scratch/out.log" 2>"$scratch/err.log" &
pid=$!
peak() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null; }
resident() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null; }

first=$((seconds >= 120 ? 60 : seconds / 2))
echo "game soak: $seconds s headless, fixed clock, unpaced; replay cycle of $cycle_seconds s of game time"
sleep "$first"
peak_first=$(peak)
echo "  after ${first} s: peak rss ${peak_first} KiB, rss $(resident) KiB"
left=$((seconds - first))
while [ "$left" -gt 0 ]; do
  step=$((left > 60 ? 60 : left))
  sleep "$step"
  left=$((left - step))
  echo "  after $((seconds - left)) s: peak rss $(peak) KiB, rss $(resident) KiB"
done
peak_end=$(peak)
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=

stat() { # stat NAME -> the value after "  NAME: " in the statistics
  sed -n "s/^  $1: //p" "$scratch/out.log"
}
frames=$(stat frames)
main_cpu=$(stat 'main thread cpu')
p999=$(printf '%s\n' "$main_cpu" | sed -n 's/.*99\.9th \([0-9.]*\) ms.*/\1/p')
loads=$(grep -c '^End Load File completely' "$scratch/out.log" || true)
points=$(sed -n '/^\[Points\]$/{n;p}' "$TORVU_SAVE_DIR/save-slot-0.txt" 2>/dev/null || true)
errors=$(grep -h -E 'rror|Exception' "$scratch/out.log" "$scratch/err.log" | sort | uniq -c | sort -rn | head -5 || true)
# Start-up and the menu, then the tutorial and the menu again each cycle.
done_cycles=$(((loads - 2) / 2))
expected_cycles=$((${frames:-0} / (cycle_seconds * 60)))

echo "  frames: $frames ($((${frames:-0} / seconds)) a second), cycles completed: $done_cycles of $expected_cycles, save points: ${points:-none}"
echo "  frame cpu: $(stat 'frame cpu')"
echo "  main thread cpu: $main_cpu"
echo "  scripts: $(stat scripts)"
echo "  managed allocations: $(stat 'managed allocations')"
grep "^  slow frame" "$scratch/out.log" || true
echo "  peak rss: after ${first} s ${peak_first} KiB, at the end ${peak_end} KiB"

failed=0
if [ "$status" -ne 0 ]; then
  echo "FAIL: the player exited with status $status" && failed=1
fi
if [ -n "$errors" ]; then
  echo "FAIL: error lines in the log:" && printf '%s\n' "$errors" && failed=1
fi
if [ -z "$peak_first" ] || [ -z "$peak_end" ] || [ $((peak_end * 100)) -gt $((peak_first * 105)) ]; then
  echo "FAIL: the peak resident set grew more than 5% after the first ${first} s" && failed=1
fi
if [ -z "$p999" ] || awk -v v="$p999" 'BEGIN { exit !(v > 4.0) }'; then
  echo "FAIL: the main thread's 99.9th percentile frame CPU is over 4 ms (${p999:-missing})" && failed=1
fi
if [ "$done_cycles" -lt 1 ] || [ "$done_cycles" -lt "$expected_cycles" ] || [ "${points:-0}" -le 100 ]; then
  echo "FAIL: the replay's cycles did not go round (cycles $done_cycles of $expected_cycles, points ${points:-none})" && failed=1
fi
if [ "$failed" -eq 0 ]; then
  echo "game soak: passed"
fi
exit "$failed"
