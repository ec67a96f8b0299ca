#!/usr/bin/env bash
# Builds the XML reader fuzz target in its own folder and runs it for a
# bounded time. Usage: fuzz/run.sh [seconds]   (default 60)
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
#
# A crash, leak or sanitizer report makes the script exit non-zero; the
# crashing input is copied into fuzz/regressions/, where test_xmldoc replays
# it on every test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
out=${VT_FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts" "$root/fuzz/regressions"

lib=${VT_PLATFORM_LIB:-}
if [ -z "$lib" ]; then
  cmake -S "$root" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BUILD_BENCH=OFF > "$out/cmake.log"
  cmake --build "$out/cmake" --target vtplatform -j "$(nproc)"
  lib="$out/cmake/platform/libvtplatform.so"
fi

includes=(-isystem "$root/platform/win" -isystem "$root/platform/afx" -isystem "$root/platform/msxml"
          -isystem "$root/platform/xtp" -I"$root/plugin" -I"$root/tasks")
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra "${includes[@]}" $(pkg-config --cflags pugixml)
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

objs=()
for src in "$root"/platform/msxml/*.cpp "$root/platform/win/vt_blockcache.cpp" "$root/tasks/XmlDoc.cpp" "$root/fuzz/xml_reader_fuzz.cpp"; do
  obj="$out/obj/$(basename "$src" .cpp).o"
  clang++ "${flags[@]}" -c "$src" -o "$obj"
  objs+=("$obj")
done
clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$out/xml_reader_fuzz" \
  "$lib" -Wl,-rpath,"$(dirname "$lib")" $(pkg-config --libs pugixml) -ldl

echo "== fuzzing the XML reader for ${secs} s =="
rm -f "$out"/artifacts/*
status=0
"$out/xml_reader_fuzz" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out/corpus" "$root/fuzz/corpus" || status=$?

if [ "$status" -ne 0 ]; then
  for f in "$out"/artifacts/*; do
    [ -e "$f" ] || continue
    cp "$f" "$root/fuzz/regressions/$(basename "$f")"
    echo "crashing input kept as fuzz/regressions/$(basename "$f")"
  done
  echo "fuzzing found a failure (exit $status)" >&2
  exit "$status"
fi
echo "== fuzzing clean =="
