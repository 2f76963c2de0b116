#!/usr/bin/env bash
# Installs what is needed, builds everything (engine, tests, benchmarks) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TORVU_SKIP_INSTALL:-0}" != "1" ]; then
  bash scripts/install-deps.sh
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
