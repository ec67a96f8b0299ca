#!/usr/bin/env bash
# The main job: installs the Debian packages that are missing (with sudo when
# not run as root), builds the module and the hosts that show it, and renders
# the module's two views from a scripted host run into out/current_tasks.png
# and out/history.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vt_render vt_demo
mkdir -p out
build/hosts/render/vt_render out
ls -l out/*.png
