#!/bin/sh
# Builds the benchmarks (Release, into build-bench) and runs them:
#   scripts/bench.sh [BENCHMARK FLAGS...]
#   scripts/bench.sh --brief   each benchmark once and briefly, times not
#                              judged: only that they build and run (CI)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
"$root/scripts/ensure-packages.sh" cmake ninja-build g++ libgtest-dev libbenchmark-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_BENCH=ON -DKOVRA_TESTS=OFF \
  -DKOVRA_WERROR=ON >/dev/null
ninja -C "$build" kovra_bench
if [ "${1:-}" = "--brief" ]; then
  shift
  set -- --benchmark_min_time=0.001 --benchmark_repetitions=1 "$@"
fi
"$build/bench/kovra_bench" "$@"
