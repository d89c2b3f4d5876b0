#!/usr/bin/env bash
# Measures both machines on the bundled looping example (examples/sumloop.ppr and sumloop.mpr, data
# memory access time 1, rewind recording on, display off):
#   - host instructions per simulated cycle, counted by callgrind: the difference of two run lengths
#     of `dravik-cli run`, so that start-up and loading cancel;
#   - cycles per second from the benchmark programs bench/pipe_bench and bench/micro_bench.
# With --peak it also reports the peak memory of a 100,000,000-cycle run of each machine.
# Builds Release in build-release/ and installs valgrind through tools/deps.sh when it is missing.
# Usage: tools/bench.sh [--peak]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || bash tools/deps.sh valgrind
bash tools/deps.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVIK_GUI=OFF -DDRAVIK_WERROR=OFF >/dev/null
cmake --build "$build" -j 6 --target dravik-cli pipe_bench micro_bench
cli=$(pwd)/$build/src/cli/dravik-cli

# Instructions callgrind counts for one run of the project.
instructions() {
  (cd examples && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$cli" run "$1" \
     --cycles "$2" --access-time 1 --rewind on 2>&1 >/dev/null) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

short=20000
long=120000
echo "Host instructions per simulated cycle (callgrind, runs of $long and $short cycles):"
for project in sumloop.ppr sumloop.mpr; do
  a=$(instructions "$project" "$short")
  b=$(instructions "$project" "$long")
  echo "  $project: $(( (b - a) / (long - short) ))"
done

echo "Cycles per second (Google Benchmark, one core):"
core=$(( $(nproc) - 1 ))
for bench in pipe_bench micro_bench; do
  taskset -c "$core" "$build/bench/$bench" --benchmark_min_time=1 2>/dev/null |
    sed -n 's|^\(BM_[A-Za-z0-9_/:]*\).*items_per_second=\([0-9.]*[kMG]*\)/s.*|  \1: \2 cycles/s|p'
done

if [ "${1:-}" = "--peak" ]; then
  echo "Peak memory of a 100,000,000-cycle run:"
  for project in sumloop.ppr sumloop.mpr; do
    (cd examples && /usr/bin/time -v "$cli" run "$project" --cycles 100000000 --access-time 1 2>&1 >/dev/null) |
      sed -n "s/.*Maximum resident set size (kbytes): \([0-9]*\)/  $project: \1 kB/p"
  done
fi
