#!/usr/bin/env bash
# The main job: sets up the machine, builds Dissolve.tns and the preview host, plays the effect
# under wine on the host's built-in pages with the default settings, and makes an animated GIF.
# Options given to this script go to the preview host (e.g. --settings 20,5 or --size 640x480).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target Dissolve PreviewHost

out="$BUILD_ROOT/preview"
source scripts/wine_env.sh
start_wine_env "$BUILD_ROOT/windows"
trap stop_wine_env EXIT
wine "$BUILD_ROOT/windows/bin/PreviewHost.exe" --out "$out" "$@"
stop_wine_env
trap - EXIT

# The effect itself lasts a few tens of milliseconds; the GIF shows each recorded frame for 60 ms
# and holds the first and the last page.
frames=("$out"/frame_*.bmp)
count=${#frames[@]}
gif="$out/dissolve.gif"
if [ "$count" -eq 1 ]; then
  /usr/bin/convert "${frames[0]}" "$gif"
else
  /usr/bin/convert -delay 80 "${frames[0]}" -delay 6 "${frames[@]:1:count-2}" \
    -delay 150 "${frames[count-1]}" -loop 0 -layers Optimize "$gif"
fi
echo "GIF: $gif ($count frames, $(stat -c %s "$gif") bytes)"
