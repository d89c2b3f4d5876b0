#!/usr/bin/env bash
# Regenerates the screenshots of the user guide and the README in docs/screenshots/. The Xvfb
# screenshot test takes every window of its tour at 1024x768 and at 1600x1000 into
# <build>/screenshots/ (pipelined-1024x768.png, data-memory-1600x1000.png, ...); the documents use the
# 1024x768 set, copied here without the size in the name.
# Usage: tools/screenshots.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DDRAVIK_GUI=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target ui_ScreenshotTest
rm -rf "$build/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tests/ui/ui_ScreenshotTest" -silent
shopt -s nullglob
shots=("$build"/screenshots/*-1024x768.png)
if [ ${#shots[@]} -eq 0 ]; then
  echo "no screenshots were taken (is xvfb-run installed?)" >&2
  exit 1
fi
mkdir -p docs/screenshots
for shot in "${shots[@]}"; do
  name=$(basename "$shot" -1024x768.png)
  cp "$shot" "docs/screenshots/$name.png"
done
echo "Copied ${#shots[@]} screenshots into docs/screenshots/ (both sizes are in $build/screenshots/)"
