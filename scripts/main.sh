#!/usr/bin/env bash
# The main job: sets up the machine, builds Dissolve.tns and the preview host, plays the effect
# under wine and has the host write an animated GIF (build/preview/dissolve.gif unless --gif is
# given). Options go to the preview host (e.g. old.png new.jpg --slow 10, --settings 20,5 or
# --size 640x480); file names are read from the folder this script is called from. Standard
# output holds the host's report alone; the build and the waits speak on standard error.
set -euo pipefail
caller_dir=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-$root/build}")
mkdir -p "$BUILD_ROOT"

# Waits for the lock on the open descriptor $1, saying what it waits for ($2) when it must.
wait_for_lock() {
  if ! flock -n "$1"; then
    echo "main.sh: waiting for $2" >&2
    flock "$1"
  fi
}

(
  cd "$root"
  # Two builds in one tree would overwrite each other's files: one at a time.
  exec {build_lock}>>"$BUILD_ROOT/windows.lock"
  wait_for_lock "$build_lock" "another run's build of $BUILD_ROOT/windows to finish"
  bash scripts/setup.sh
  cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
  cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target Dissolve PreviewHost
) >&2

# What the run needs: a display of its own for the window and the dialog, a GIF otherwise.
needs_display=
wants_gif=1
for arg in "$@"; do
  case "$arg" in
    --window | --edit-settings | --edit-settings=*) needs_display=1 wants_gif= ;;
    --gif | --gif=* | --help | -h | --version) wants_gif= ;;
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

# The lock on this run's output folder; no wine process may hold it, since wine's own services
# can outlive the run.
exec {out_lock}</dev/null
gif_args=()
if [ -n "$wants_gif" ]; then
  # A fresh folder of this run's own: nothing of an earlier run is taken for this one's, and a
  # run going on meanwhile keeps its folder, the next free one of preview, preview-2, ...
  for n in $(seq 1 99); do
    out="$BUILD_ROOT/preview"
    [ "$n" -eq 1 ] || out+="-$n"
    exec {out_lock}>>"$out.lock"
    flock -n "$out_lock" && break
    exec {out_lock}>&-
    out=
  done
  if [ -z "$out" ]; then
    echo "main.sh: $BUILD_ROOT/preview to preview-99 are all in use by other runs" >&2
    exit 1
  fi
  [ "$n" -eq 1 ] || echo "main.sh: $BUILD_ROOT/preview is in use by another run; this one writes $out" >&2
  rm -rf "$out"
  mkdir -p "$out"
  # Before the user's options, so that an option left without its value is the host's to report.
  gif_args=(--gif "$(wine winepath -w "$out/dissolve.gif" 2>/dev/null {out_lock}>&-)")
fi
cd "$caller_dir"
status=0
wine "$BUILD_ROOT/windows/bin/PreviewHost.exe" "${gif_args[@]}" "$@" {out_lock}>&- || status=$?
exit "$status"
