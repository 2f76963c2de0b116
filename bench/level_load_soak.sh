#!/usr/bin/env bash
# Loads levels back to back and watches what each load leaves behind: the
# data builder makes the demonstration scenes' data folder
# (Tests/LinuxPlayer/DemoScenes.json, whose level switcher loads the next
# level on a tap), the player runs it headless, unpaced and without drawing,
# a replayed tap every 4 frames loads a level, and every second the resident
# set and the number of loads so far are sampled.
#
#     bash bench/level_load_soak.sh [BUILD_DIR] [LOADS]
#
# Prints one line per sample, then the resident set after the first 1,000
# loads and at the end (aim: within 2% of each other over 20,000 loads) and
# the load rate over the first and the last 10 seconds (aim: within 10%).
# Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
loads=${2:-20000}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
builder=$build/Tools/DataBuilder/torvu-databuilder
if [ ! -x "$player" ] || [ ! -x "$builder" ] || [ ! -f "$build/Data/TorvuEngine.dll" ]; then
  echo "level_load_soak: the player, the data builder or the assemblies are not built (cmake --build $build)" >&2
  exit 1
fi
case "$loads" in
  '' | *[!0-9]*) echo "level_load_soak: LOADS is a number, not $loads" >&2; exit 2 ;;
esac

scratch=$(mktemp -d /tmp/torvu-load-soak-XXXXXX)
child=
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export TORVU_PREFS_DIR="$scratch/prefs"
if ! "$builder" --scene-list Tests/LinuxPlayer/DemoScenes.json --assemblies "$build/Data" "$scratch/bundle/Data" \
  >"$scratch/build.txt" 2>&1; then
  cat "$scratch/build.txt" >&2
  exit 1
fi

# A tap every 4 frames of the player's fixed 1/60 s clock, one load each.
awk -v n="$loads" 'BEGIN {
  print "torvu-input-replay 1"
  for (i = 1; i <= n; i++) {
    t = i * 4 / 60
    printf "%.4f touch %d began 160 240\n%.4f touch %d ended 160 240\n", t, i, t + 1 / 60, i
  }
}' >"$scratch/taps.replay"

"$player" --data "$scratch/bundle" --headless --unpaced --no-render --frames $((loads * 4 + 8)) \
  --replay "$scratch/taps.replay" >"$scratch/out.txt" 2>&1 &
child=$!

echo "level_load_soak: $loads loads"
echo "seconds loads rss_kb"
second=0
rssAt1000=
samples=()
while kill -0 "$child" 2>/dev/null; do
  sleep 1
  second=$((second + 1))
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$child/status" 2>/dev/null || true)
  [ -n "$rss" ] || break
  done=$(grep -c "was loaded" "$scratch/out.txt" || true)
  echo "$second $done $rss"
  samples+=("$done")
  if [ -z "$rssAt1000" ] && [ "$done" -ge 1000 ]; then rssAt1000=$rss; fi
  lastRss=$rss
done
wait "$child" || true
child=

n=${#samples[@]}
if [ "$n" -lt 21 ] || [ -z "$rssAt1000" ]; then
  echo "level_load_soak: the run was too short to compare (ask for more loads)"
  exit 0
fi
first=${samples[9]}
last=$((samples[n - 1] - samples[n - 11]))
echo "rss after 1000 loads: $rssAt1000 kB, at the end: $lastRss kB ($(awk -v a="$rssAt1000" -v b="$lastRss" 'BEGIN {printf "%+.2f%%", (b - a) * 100 / a}'))"
echo "loads in the first 10 s: $first, in the last 10 s: $last ($(awk -v a="$first" -v b="$last" 'BEGIN {printf "%+.1f%%", (b - a) * 100 / a}'))"
