#!/usr/bin/env bash
# The main job: sets up the machine, builds Dissolve.tns and the preview host, plays the effect
# under wine and has the host write an animated GIF (build/preview/dissolve.gif unless --gif is
# given). Options go to the preview host (e.g. old.png new.jpg --slow 10, --settings 20,5 or
# --size 640x480); file names are read from the folder this script is called from.
set -euo pipefail
caller_dir=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-$root/build}")
(
  cd "$root"
  bash scripts/setup.sh
  cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
  cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target Dissolve PreviewHost
)

# What the run needs: a display of its own for the window and the dialog, a GIF otherwise.
needs_display=
wants_gif=1
for arg in "$@"; do
  case "$arg" in
    --window | --edit-settings | --edit-settings=*) needs_display=1 wants_gif= ;;
    --gif | --gif=* | --frames | --frames=* | --help | -h | --version) wants_gif= ;;
  esac
done
if [ -n "$needs_display" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "main.sh: --window and --edit-settings show a window and need a display; DISPLAY is not set" >&2
    exit 1
  fi
  # The user's own display: a hidden Xvfb would leave the window waiting for a click for ever.
  export DISSOLVE_USE_DISPLAY=1
fi

source "$root/scripts/wine_env.sh"
start_wine_env "$BUILD_ROOT/windows"
trap stop_wine_env EXIT

host_args=("$@")
if [ -n "$wants_gif" ]; then
  # A fresh folder: nothing of an earlier run is taken for this one's.
  out="$BUILD_ROOT/preview"
  rm -rf "$out"
  mkdir -p "$out"
  host_args+=(--gif "$(wine winepath -w "$out/dissolve.gif" 2>/dev/null)")
fi
cd "$caller_dir"
status=0
wine "$BUILD_ROOT/windows/bin/PreviewHost.exe" "${host_args[@]}" || status=$?
exit "$status"
