#!/usr/bin/env bash
# Builds the two fuzz targets in their own folder and runs each for a
# bounded time. Usage: fuzz/run.sh [seconds]   (default 60, for each target)
#
#   xml_reader_fuzz     the XML reader: bytes as a task file, loaded by CXmlDoc
#                       and walked the way the readers walk it
#   task_readers_fuzz   both readers through the module: bytes as the user's
#                       TaskRecord.xml and today's day file, read by CheckData
#                       (LoadData) and by an open history view's reload
#                       (LoadFileData), with the module loaded by dlopen
#
# What is compiled how:
#   - the DOM layer (platform/msxml, with the block cache it allocates
#     BSTRs from, which is internal to the library), the module's reader (tasks/XmlDoc.cpp)
#     and the target are compiled by clang++ with
#     -fsanitize=fuzzer,address,undefined: coverage guides the fuzzer there;
#   - the rest of the platform (code pages, paths, CString) comes from the
#     platform library, built by the project's own CMake in this folder with
#     g++ and -fexec-charset=CP950 (which clang 14 does not offer). The
#     target's own copies of the DOM functions take precedence over the
#     library's, so every call on the reading path runs instrumented code.
#   Set VT_PLATFORM_LIB to an existing libvtplatform.so to skip building it.
#   - task_readers_fuzz loads the module of the project's normal build
#     (VT_MODULE_LIB, built with the platform when not given) and links the
#     same instrumented DOM with its symbols exported, so that the module's
#     calls into the DOM land on the instrumented copy too; the host kit
#     (hosts/common) is compiled into it.
#
# A crash, leak or sanitizer report makes the script exit non-zero; the
# crashing input is copied into fuzz/regressions/, where test_xmldoc replays
# it on every test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/fuzz/keep_findings.sh"
secs=${1:-60}
out=${VT_FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts" "$root/fuzz/regressions"
# fontconfig keeps its cache for the life of the process (see scripts/lsan.supp).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}

lib=${VT_PLATFORM_LIB:-}
module=${VT_MODULE_LIB:-}
if [ -z "$lib" ] || [ -z "$module" ]; then
  cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BUILD_BENCH=OFF > "$out/cmake.log"
  cmake --build "$out/cmake" --target vtplatform VantorTradeView -j "$(nproc)"
  lib="$out/cmake/platform/libvtplatform.so"
  module="$out/cmake/VantorTradeView.so"
fi

includes=(-isystem "$root/platform/win" -isystem "$root/platform/afx" -isystem "$root/platform/msxml"
          -isystem "$root/platform/xtp" -I"$root/plugin" -I"$root/tasks")
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra "${includes[@]}" $(pkg-config --cflags pugixml)
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

compile() {  # compile SOURCE: prints the object file
  local obj="$out/obj/$(basename "$1" .cpp).o"
  clang++ "${flags[@]}" "${@:2}" -c "$1" -o "$obj"
  echo "$obj"
}
dom=()
for src in "$root"/platform/msxml/*.cpp "$root/platform/blockcache/vt_blockcache.cpp"; do
  dom+=("$(compile "$src" -I"$root/platform/msxml/internal" -I"$root/platform/blockcache" -I"$root/platform/utf8")")
done
clang++ -fsanitize=fuzzer,address,undefined "${dom[@]}" "$(compile "$root/tasks/XmlDoc.cpp")" \
  "$(compile "$root/fuzz/xml_reader_fuzz.cpp" -I"$root/platform/msxml/internal")" -o "$out/xml_reader_fuzz" \
  "$lib" -Wl,-rpath,"$(dirname "$lib")" $(pkg-config --libs pugixml) -ldl
clang++ -fsanitize=fuzzer,address,undefined -rdynamic "${dom[@]}" \
  "$(compile "$root/hosts/common/RecordingHost.cpp" -I"$root/hosts/common")" \
  "$(compile "$root/fuzz/task_readers_fuzz.cpp" -I"$root/hosts/common")" -o "$out/task_readers_fuzz" \
  "$lib" -Wl,-rpath,"$(dirname "$lib")" $(pkg-config --libs pugixml) -ldl

# fuzz NAME: runs the target for the bounded time; a finding is kept in
# fuzz/regressions/ and ends the script with the target's status.
fuzz() {
  local name=$1
  mkdir -p "$out/corpus/$name"
  echo "== fuzzing $name for ${secs} s =="
  rm -f "$out"/artifacts/*
  local status=0
  VT_MODULE_LIB="$module" "$out/$name" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out/corpus/$name" "$root/fuzz/corpus" || status=$?
  if [ "$status" -ne 0 ]; then
    keep_findings "$out/artifacts" "$root/fuzz/regressions" "$name-" crashing
    echo "fuzzing $name found a failure (exit $status)" >&2
    exit "$status"
  fi
}
fuzz xml_reader_fuzz
fuzz task_readers_fuzz
echo "== fuzzing clean =="
