#!/usr/bin/env bash
# Installs what is needed, builds the engine and runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "The player program does not exist yet: the engine's core libraries are built and tested with scripts/test.sh." >&2
exit 1
