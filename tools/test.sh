#!/usr/bin/env bash
# Builds Trelvo with its tests and runs them all (offscreen, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset ci
cmake --build --preset ci
export QT_QPA_PLATFORM=offscreen
ctest --preset ci
