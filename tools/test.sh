#!/usr/bin/env bash
# Builds Dravik and runs every test. Usage: tools/test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=build
flags=(-DDRAVIK_GUI=ON -DDRAVIK_SANITIZE=OFF -DDRAVIK_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DDRAVIK_GUI=ON -DDRAVIK_SANITIZE=ON -DDRAVIK_WERROR=ON -DDRAVIK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs"
