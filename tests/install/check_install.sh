#!/usr/bin/env bash
# check_install.sh BUILD SOURCE CMAKE CPACK NM READELF GENERATOR
# Installs the build into a temporary prefix and proves the package complete
# from outside the project: nothing below reaches the build or source tree
# except the example host's own source folder.
set -euo pipefail
build=$1 src=$2 cmake=$3 cpack=$4 nm=$5 readelf=$6 generator=$7
tmp=$(mktemp -d /tmp/vt-install-check.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "check_install: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
module=$prefix/lib/VantorTradeView/VantorTradeView.so
[ -f "$module" ] || fail "no module at $module"

# What a host loads: four exports, the versioned platform library found
# through the module's run path.
"$cmake" -DNM="$nm" -DMODULE="$module" -P "$src/tests/exports/check_exports.cmake"
platform_dyn=$("$readelf" -d "$prefix/lib/libvtplatform.so.1")
module_dyn=$("$readelf" -d "$module")
module_ldd=$(env -u LD_LIBRARY_PATH ldd "$module")
grep -q 'SONAME.*\[libvtplatform\.so\.1\]' <<<"$platform_dyn" ||
  fail "libvtplatform.so.1 has no SONAME libvtplatform.so.1"
grep -q 'NEEDED.*\[libvtplatform\.so\.1\]' <<<"$module_dyn" || fail "the module does not need libvtplatform.so.1"
grep -q 'RUNPATH.*\[\$ORIGIN/\.\.\]' <<<"$module_dyn" || fail "the module's run path is not \$ORIGIN/.."
grep -qF "libvtplatform.so.1 => $prefix/lib/VantorTradeView/../libvtplatform.so.1" <<<"$module_ldd" ||
  fail "the installed module does not find the installed platform library"

# The example host with find_package, against the prefix alone.
ex=$tmp/example
env -u LD_LIBRARY_PATH "$cmake" -S "$src/examples/host" -B "$ex" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$tmp/configure.log" ||
  { cat "$tmp/configure.log"; fail "the example host does not configure against $prefix"; }
"$cmake" --build "$ex" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the example host does not build"; }
if grep -rIl -e "$build" -e "$src/platform" -e "$src/plugin" -e "$src/tasks" "$ex" --exclude='*.log' >"$tmp/refs"; then
  cat "$tmp/refs"; fail "the example host's build refers to the project's build or source tree"
fi
env -u LD_LIBRARY_PATH "$ex/vt_example_host" "$tmp/out" 2>"$tmp/run.log" || { cat "$tmp/run.log"; fail "the example host failed"; }
for f in current_tasks.png history.png; do
  [ "$(head -c 8 "$tmp/out/$f" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG $f"
done
grep -qF "libvtplatform.so.1 => $prefix/lib/" <<<"$(env -u LD_LIBRARY_PATH ldd "$ex/vt_example_host")" ||
  fail "the example host does not run on the installed platform library"

# The same host with pkg-config alone.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
pcmodule=$(pkg-config --variable=module vantortradeview)
[ "$(realpath "$pcmodule")" = "$(realpath "$module")" ] || fail "pkg-config names the module $pcmodule"
# shellcheck disable=SC2046
c++ -o "$tmp/pc_host" "$src/examples/host/host.cpp" -fexec-charset=CP950 -DVT_MODULE_PATH="\"$pcmodule\"" \
  $(pkg-config --cflags --libs vantortradeview) -Wl,-rpath,"$prefix/lib" || fail "pkg-config flags do not build the host"
env -u LD_LIBRARY_PATH "$tmp/pc_host" "$tmp/pc_out" 2>/dev/null >/dev/null || fail "the pkg-config host failed"

# The Debian package: the files, and the runtime dependencies with the font.
(cd "$build" && "$cpack" -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$tmp"/deb/vantortradeview_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for p in fonts-arphic-uming libc6 libstdc++6 libfreetype6 libfontconfig1 libpng16-16 libpugixml1v5; do
  grep -qxF "$p" <<<"$names" || fail "the package does not depend on $p: $depends"
done
grep -q '\./usr/lib/VantorTradeView/VantorTradeView\.so$' <<<"$(dpkg-deb -c "$deb")" || fail "the package lacks the module"
echo "check_install: $(basename "$deb"): Depends: $depends"
echo "check_install: passed"
