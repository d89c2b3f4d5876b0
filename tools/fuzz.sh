#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
bash tools/deps.sh clang libclang-rt-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDRAVIK_FUZZ=ON -DDRAVIK_WERROR=ON -DDRAVIK_GUI=OFF -DDRAVIK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  mkdir -p "build-fuzz/corpus/$name"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "Fuzzing $name for ${secs}s"
  "$t" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 "build-fuzz/corpus/$name" "${seeds[@]}" \
    >"build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
  tail -1 "build-fuzz/$name.log"
done
