#!/usr/bin/env bash
# Builds the XML reader fuzz target in its own folder and runs it for a
# bounded time. Usage: fuzz/run.sh [seconds]   (default 60)
#
# The DOM layer and the module's XML reader are compiled by clang++ with
# -fsanitize=fuzzer,address,undefined. The other platform sources they call
# (code pages, paths, CString) are compiled by g++ with -fexec-charset=CP950,
# the project's narrow-literal encoding, which clang 14 does not offer; the
# sanitizer runtime still watches their heap use.
#
# A crash (or leak, or sanitizer report) makes the script exit non-zero; the
# crashing input is copied into fuzz/regressions/, where test_xmldoc replays
# it on every test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
out=${VT_FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts" "$root/fuzz/regressions"

includes=(-isystem "$root/platform/win" -isystem "$root/platform/afx" -isystem "$root/platform/msxml"
          -isystem "$root/platform/xtp" -I"$root/plugin" -I"$root/tasks")
common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra "${includes[@]}" $(pkg-config --cflags pugixml))

# Sources the reader path reaches in other corners of the platform.
helpers=(win/codepage.cpp win/winfile.cpp win/winfile_share.cpp win/winres.cpp win/mbstring.cpp
         afx/afxstr.cpp afx/afxobj.cpp)
# Sources under test, instrumented for coverage.
targets=("$root"/platform/msxml/*.cpp "$root/tasks/XmlDoc.cpp" "$root/fuzz/xml_reader_fuzz.cpp")

objs=()
for src in "${helpers[@]}"; do
  obj="$out/obj/helper_$(basename "$src" .cpp).o"
  g++ "${common[@]}" -fexec-charset=CP950 -c "$root/platform/$src" -o "$obj"
  objs+=("$obj")
done
for src in "${targets[@]}"; do
  obj="$out/obj/$(basename "$src" .cpp).o"
  clang++ "${common[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -c "$src" -o "$obj"
  objs+=("$obj")
done
clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -o "$out/xml_reader_fuzz" $(pkg-config --libs pugixml) -ldl

echo "== fuzzing the XML reader for ${secs} s =="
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
