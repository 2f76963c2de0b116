#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while.
# Usage: scripts/fuzz.sh [seconds for the file readers] [seconds for the others]
# The serialized-file reader, the safe reader, the web archive reader and the
# data folder start-up read whole downloaded or shipped files, so they get the
# longer run.
set -euo pipefail
cd "$(dirname "$0")/.."
long_seconds=${1:-30}
short_seconds=${2:-$long_seconds}
jobs=$(nproc)

# TORVU_FUZZ_BUILD_DIR: a build folder already configured with clang and
# TORVU_FUZZ (CI's sanitizer build, which also holds the tests); otherwise
# build-fuzz is configured here with the fuzzers alone.
build=${TORVU_FUZZ_BUILD_DIR:-}
if [ -z "$build" ]; then
  build=build-fuzz
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVU_FUZZ=ON -DTORVU_BUILD_TESTS=OFF -DTORVU_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs" --target fuzzers

# Undefined behaviour fails the run with the stack that reached it (the build
# also makes it fatal); a caller's own settings come after and win.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

for fuzzer in "$build"/fuzz/*Fuzzer; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  case "$name" in
    SafeBinaryReadFuzzer|SerializedFileFuzzer|WebStreamFuzzer|DataFolderFuzzer) seconds=$long_seconds ;;
    *) seconds=$short_seconds ;;
  esac
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  options=()
  if [ "$name" = DataFolderFuzzer ]; then
    # Its seeds are the builder's whole files, written by the build; the
    # longest input libFuzzer makes must hold the largest of them.
    seeds+=("$build/fuzz/DataFolderSeeds")
    options+=(-max_len=2097152)
  fi
  echo "=== fuzzing $name for ${seconds}s ==="
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}"
done
