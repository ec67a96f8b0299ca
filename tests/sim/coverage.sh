#!/usr/bin/env bash
# Line coverage of the module (plugin/, tasks/, views/, grid/) by a seeded
# soak of the usage simulator, in its own build folder (build-cov).
# Usage: tests/sim/coverage.sh [seconds] [seed]   (defaults 300 s, seed 1)
# Needs gcovr (Debian package gcovr); writes build-cov/coverage.txt: the line
# coverage of each file with the lines never reached.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-300}
seed=${2:-1}
out="$root/build-cov"
command -v gcovr > /dev/null || { echo "gcovr is missing (apt-get install gcovr)" >&2; exit 2; }
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_C_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage \
  -DCMAKE_SHARED_LINKER_FLAGS=--coverage > "$out.cmake.log"
cmake --build "$out" -j "$(nproc)" --target vt_sim
find "$out" -name '*.gcda' -delete
"$out/tests/sim/vt_sim" --seed "$seed" --seconds "$secs" --keep-going --save "$out/sim-found"
filters=(--root "$root" --filter "$root/plugin/" --filter "$root/tasks/" --filter "$root/views/" --filter "$root/grid/")
gcovr "${filters[@]}" --object-directory "$out" --txt "$out/coverage.txt" --print-summary
cat "$out/coverage.txt"
