#!/usr/bin/env bash
# Times a chain of nested objects, each with a cube renderer, DEPTH deep: the
# data builder making its data folder, the player's start-up to its first
# frame and its frames without drawing (headless, unpaced, --no-render, 100
# frames after the first). Aim for 20,000 deep: the build and the start-up
# under 2 s each, a frame without drawing under 10 ms.
#
#     bash bench/deep_chain_bench.sh [BUILD_DIR] [DEPTH]
#
# Never run as a pass/fail test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
depth=${2:-20000}
player=$build/PlatformDependent/LinuxPlayer/torvu-player
builder=$build/Tools/DataBuilder/torvu-databuilder
if [ ! -x "$player" ] || [ ! -x "$builder" ] || [ ! -f "$build/Data/TorvuEngine.dll" ]; then
  echo "deep_chain_bench: the player, the data builder or the assemblies are not built (cmake --build $build)" >&2
  exit 1
fi
case "$depth" in
  '' | *[!0-9]* | 0) echo "deep_chain_bench: DEPTH is a positive number, not $depth" >&2; exit 2 ;;
esac

scratch=$(mktemp -d /tmp/torvu-deep-chain-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export TORVU_PREFS_DIR="$scratch/prefs"
mkdir -p "$scratch/content/Scenes"
awk -v n="$depth" 'BEGIN {
  printf "{\"objects\": [{\"name\": \"Main Camera\", \"position\": [0, 5, -20], \"components\": [{\"class\": \"Camera\"}]}"
  for (i = 0; i < n; i++) {
    printf ",\n{\"name\": \"Link%d\", \"position\": [0, 0.001, 0]", i
    if (i > 0) printf ", \"parent\": \"Link%d\"", i - 1
    printf ", \"components\": [{\"class\": \"MeshFilter\", \"fields\": {\"m_Mesh\": {\"builtin\": \"Cube.mb\"}}}, "
    printf "{\"class\": \"MeshRenderer\", \"fields\": {\"m_Materials\": [{\"builtin\": \"Default-Diffuse.mat\"}]}}]}"
  }
  print "]}"
}' >"$scratch/content/Scenes/Chain.json"
echo '{"scenes": ["Chain"]}' >"$scratch/content/Scenes.json"

now() { date +%s%N; }
start=$(now)
"$builder" --content "$scratch/content" --shaders Content/BuiltinShaders --assemblies "$build/Data" \
  "$scratch/bundle/Data" >"$scratch/build.txt" 2>&1 || { cat "$scratch/build.txt" >&2; exit 1; }
built=$(( ($(now) - start) / 1000000 ))

"$player" --data "$scratch/bundle" --headless --unpaced --no-render --frames 101 --stats >"$scratch/run.txt" 2>&1
startup=$(awk '/startup to first frame:/ {print $5}' "$scratch/run.txt")
frames=$(awk '/^  frame cpu:/ {print $4, $5, $6, $7, $8}' "$scratch/run.txt")

echo "deep_chain_bench: a chain $depth deep, a cube renderer on each link"
echo "  data builder: $built ms"
echo "  start-up to the first frame: $startup ms"
echo "  frames without drawing (101, the first included): $frames"
