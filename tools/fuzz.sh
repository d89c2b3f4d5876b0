#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all at once for the given number of seconds
# (default 60). An input that runs over 10 s (a hang) or a process over 1 GB fails its target, so that
# a hang shows within a short CI run. Fails when any target fails, after printing the end of its log.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
bash tools/deps.sh clang libclang-rt-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDRAVIK_FUZZ=ON -DDRAVIK_WERROR=ON -DDRAVIK_GUI=OFF -DDRAVIK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
shopt -s nullglob
names=()
pids=()
for t in build-fuzz/fuzz/fuzz_*; do
  [ -x "$t" ] && [ -f "$t" ] || continue
  name=$(basename "$t")
  mkdir -p "build-fuzz/corpus/$name"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "Fuzzing $name for ${secs}s"
  "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
    -artifact_prefix="build-fuzz/$name-" "build-fuzz/corpus/$name" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done
[ ${#pids[@]} -gt 0 ] || { echo "No fuzz targets were built" >&2; exit 1; }
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(tail -1 "build-fuzz/$name.log")"
  else
    echo "=== $name FAILED; the end of build-fuzz/$name.log:"
    tail -60 "build-fuzz/$name.log"
    failed=1
  fi
done
exit $failed
