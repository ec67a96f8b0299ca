#!/usr/bin/env bash
# Builds the usage simulator's libFuzzer front end and runs it for a bounded
# time. Usage: fuzz/run_sim.sh [seconds]   (default 60)
#
# The simulator's decoder, model and runner, the tests' scratch run and the
# host kit are compiled by clang++ with -fsanitize=fuzzer,address,undefined,
# so coverage of the operations and of the model's rules guides the fuzzer;
# the module and the platform come from the normal build (VT_BUILD, default
# build/), where the module is loaded with dlopen as in every run; each run
# puts itself in the trader's zone. A difference from the model,
# a crash or a sanitizer report makes the script exit non-zero; the input is
# kept in tests/sim/fuzz-found/ and `vt_sim --bytes FILE` replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/fuzz/keep_findings.sh"
secs=${1:-60}
build=${VT_BUILD:-$root/build}
out=${VT_SIM_FUZZ_BUILD:-$root/build-simfuzz}
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"

lib="$build/platform/libvtplatform.so"
module="$build/VantorTradeView.so"
[ -e "$lib" ] || lib=$(ls "$build"/platform/libvtplatform.so* | head -1)
[ -e "$module" ] || { echo "no module in $build: build it first" >&2; exit 2; }

includes=(-isystem "$root/platform/win" -isystem "$root/platform/afx" -isystem "$root/platform/msxml"
          -isystem "$root/platform/xtp" -I"$root/plugin" -I"$root/tasks" -I"$root/hosts/common"
          -I"$root/tests/common")
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall "${includes[@]}" $(pkg-config --cflags pugixml)
       -DVT_MODULE_PATH="\"$module\"" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-sanitize=vptr)

objs=()
for src in "$root"/tests/sim/SimScript.cpp "$root"/tests/sim/SimModel.cpp "$root"/tests/sim/SimRun.cpp \
           "$root"/tests/sim/sim_fuzz.cpp "$root"/tests/common/ModuleScratch.cpp "$root"/tests/common/TraderZone.cpp \
           "$root"/hosts/common/RecordingHost.cpp; do
  obj="$out/obj/$(basename "$src" .cpp).o"
  clang++ "${flags[@]}" -c "$src" -o "$obj"
  objs+=("$obj")
done
clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$out/sim_fuzz" \
  "$lib" -Wl,-rpath,"$(dirname "$lib")" $(pkg-config --libs pugixml) -ldl

echo "== fuzzing the usage simulator for ${secs} s =="
rm -f "$out"/artifacts/*
status=0
ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" "$out/sim_fuzz" -max_total_time="$secs" \
  -max_len=1200 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
  "$out/corpus" || status=$?

if [ "$status" -ne 0 ]; then
  keep_findings "$out/artifacts" "$root/tests/sim/fuzz-found" "" failing
  echo "simulator fuzzing found a failure (exit $status)" >&2
  exit "$status"
fi
echo "== simulator fuzzing clean =="
