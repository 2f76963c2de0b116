#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVU_FUZZ=ON -DTORVU_BUILD_TESTS=OFF -DTORVU_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs"

for fuzzer in build-fuzz/fuzz/*Fuzzer; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "=== fuzzing $name for ${seconds}s ==="
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" $seeds
done
