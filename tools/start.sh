#!/usr/bin/env bash
# Builds Dravik and starts it in the examples folder, so the bundled instruction set loads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DDRAVIK_GUI=ON -DDRAVIK_SANITIZE=OFF >/dev/null
cmake --build build -j "$(nproc)"
cd examples
if [ -x ../build/src/ui/dravik ]; then
  exec ../build/src/ui/dravik "$@"
fi
exec ../build/src/cli/dravik-cli "$@"
