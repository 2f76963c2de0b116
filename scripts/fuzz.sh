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

# Each fuzzer runs on a core of its own, up to $jobs at once (the longer runs
# first), so a run takes about the same number of executions as one after the
# other, in a fraction of the time. The logs are shown at the end, in order.
logs=$build/fuzz-logs
rm -rf "$logs"
mkdir -p "$logs"

run_fuzzer() {
  local fuzzer=$1 seconds=$2 name status
  name=$(basename "$fuzzer")
  local corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  local options=()
  if [ "$name" = DataFolderFuzzer ]; then
    # Its seeds are the builder's whole files, written by the build; the
    # longest input libFuzzer makes must hold the largest of them.
    seeds+=("$build/fuzz/DataFolderSeeds")
    options+=(-max_len=2097152)
  fi
  status=0
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}" \
    > "$logs/$name.log" 2>&1 || status=$?
  echo "$seconds $status" > "$logs/$name.status"
}

long=()
short=()
for fuzzer in "$build"/fuzz/*Fuzzer; do
  [ -x "$fuzzer" ] || continue
  case "$(basename "$fuzzer")" in
    SafeBinaryReadFuzzer|SerializedFileFuzzer|WebStreamFuzzer|DataFolderFuzzer) long+=("$fuzzer") ;;
    *) short+=("$fuzzer") ;;
  esac
done

running=0
for entry in "${long[@]/%/:$long_seconds}" "${short[@]/%/:$short_seconds}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_fuzzer "${entry%:*}" "${entry##*:}" &
  running=$((running + 1))
done
wait

failed=()
for status_file in "$logs"/*.status; do
  name=$(basename "$status_file" .status)
  read -r seconds status < "$status_file"
  echo "=== fuzzed $name for ${seconds}s (exit status $status) ==="
  cat "$logs/$name.log"
  [ "$status" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
