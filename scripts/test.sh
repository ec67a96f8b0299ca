#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test,
# once in the normal configuration and once with AddressSanitizer and
# UndefinedBehaviorSanitizer, and fuzzes the XML reader, both task file
# readers (through the module) and the usage simulator for a bounded time
# each. The suite itself replays the simulator's regression corpus and runs
# its seeded soak (VT_SIM_SECONDS, default 60, in each build).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== normal build =="
run_config build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== fuzzing the XML reader and the task file readers (bounded) =="
VT_PLATFORM_LIB="$PWD/build/platform/libvtplatform.so" VT_MODULE_LIB="$PWD/build/VantorTradeView.so" \
  bash fuzz/run.sh "${VT_FUZZ_SECONDS:-60}"
echo "== fuzzing the usage simulator (bounded) =="
VT_BUILD="$PWD/build" bash fuzz/run_sim.sh "${VT_SIM_FUZZ_SECONDS:-60}"
echo "== sanitizer build =="
run_config build-asan -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_BUILD_BENCH=OFF
