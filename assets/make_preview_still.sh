#!/usr/bin/env bash
# Makes assets/preview_still.jpg, the picture the host shows in the display control panel's
# preview: frame 600 (ten seconds in at 60 frames per second) of the renderer's own scene, rendered
# off-screen at 152x112 by tools/still. Also makes docs/images/scene.png, the README's picture.
#   bash assets/make_preview_still.sh [path/to/velmora_still]
set -euo pipefail
cd "$(dirname "$0")/.."

still=${1:-}
if [ -z "$still" ]; then
  cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/native --target velmora_still -j"$(nproc)" >/dev/null
  still=build/native/bin/velmora_still
fi

"$still" --frame 600 --fps 60 --size 152x112 --quality 92 --out assets/preview_still.jpg
mkdir -p docs/images
"$still" --frame 600 --fps 60 --size 640x480 --out docs/images/scene.png
