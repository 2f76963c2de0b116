#!/usr/bin/env bash
# Installs what is needed, builds everything (engine, tests, benchmarks) and runs all tests.
#
# TORVU_SKIP_INSTALL=1 skips the package check; TORVU_BUILD_DIR and TORVU_JOBS
# choose the build folder (build) and the parallelism (every core), as in run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh

if [ "${TORVU_SKIP_INSTALL:-0}" != "1" ]; then
  stage "package check"
  bash scripts/install-deps.sh
fi

build=${TORVU_BUILD_DIR:-build}
jobs=${TORVU_JOBS:-$(nproc)}
stage "build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
stage "tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
stage_end
