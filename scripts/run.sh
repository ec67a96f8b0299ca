#!/usr/bin/env bash
# The main job: builds the project and renders what it shows into PNG files
# under out/ (the dialogs of the module once it has them; until then a sample
# dialog of the platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
if [ -x build/hosts/render/vt_render ]; then
  build/hosts/render/vt_render out
else
  build/hosts/sample/vt_sample out
fi
ls -l out/*.png
