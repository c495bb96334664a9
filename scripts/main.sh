#!/usr/bin/env bash
# The main job: sets up the machine, builds Dissolve.tns and the preview host, plays the effect
# under wine and has the host write an animated GIF (build/preview/dissolve.gif unless --gif is
# given). Options go to the preview host (e.g. old.png new.jpg --slow 10, --settings 20,5 or
# --size 640x480); file names are read from the folder this script is called from. Standard
# output holds the host's report alone; the build and the waits speak on standard error.
# Exit codes: the host's own (0 done, 1 bad input or a failed write, 2 the page did not show the
# new page); 130 interrupted (Ctrl-C), 143 terminated, 129 hung up.
set -euo pipefail
caller_dir=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-$root/build}")
mkdir -p "$BUILD_ROOT"

# A signal ends the run: what runs is asked to stop (the host cuts the effect short and writes
# nothing), the earlier output is left as it was, and the run exits with 128 + the signal.
interrupted=
apart_pid=
host_said_it=
on_signal() {
  interrupted=$1
  [ -z "$apart_pid" ] || kill -INT -- "-$apart_pid" 2>/dev/null || true
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

wine_started=
finish() {
  local status=$?
  [ -z "$wine_started" ] || stop_wine_env
  if [ -n "$interrupted" ]; then
    [ -n "$host_said_it" ] || echo "main.sh: interrupted; nothing of an earlier run was removed" >&2
    exit "$interrupted"
  fi
  exit "$status"
}
trap finish EXIT

stop_if_interrupted() {
  [ -z "$interrupted" ] || exit "$interrupted"
}

# Runs the command in a process group of its own and sets apart_status; with --track first, the
# keeper is told its process id, to interrupt it should this script be killed. A signal to this script
# reaches it as an interrupt, again every second until it ends (one that came before the host
# listened is lost), then a kill after 30 s: a signal to this script's group (a terminal's
# Ctrl-C, a timeout's TERM) never reaches it unasked, and the wine process of the host is never
# ended by a TERM, which would leave its temporary file behind.
run_apart() {
  local done_pid sleeper nudges=0 track=
  if [ "$1" = --track ]; then
    track=1
    shift
  fi
  set -m
  "$@" &
  apart_pid=$!
  set +m
  [ -z "$track" ] || wine_env_track "$apart_pid"
  [ -z "$interrupted" ] || on_signal "$interrupted"
  while :; do
    done_pid=
    if [ -n "$interrupted" ]; then
      nudges=$((nudges + 1))
      if [ "$nudges" -gt 30 ]; then
        kill -KILL -- "-$apart_pid" 2>/dev/null || true
      else
        kill -INT -- "-$apart_pid" 2>/dev/null || true
      fi
      sleep 1 &
      sleeper=$!
      wait -n -p done_pid "$apart_pid" "$sleeper" && apart_status=0 || apart_status=$?
      kill "$sleeper" 2>/dev/null || true
    else
      wait -p done_pid "$apart_pid" && apart_status=0 || apart_status=$?
    fi
    [ "${done_pid:-}" != "$apart_pid" ] || break
  done
  apart_pid=
  [ -z "$track" ] || wine_env_track ""
}

# Waits for the lock on the open descriptor $1, saying what it waits for ($2) when it must.
wait_for_lock() {
  if ! flock -n "$1"; then
    echo "main.sh: waiting for $2" >&2
    flock "$1"
  fi
}

build() {
  cd "$root"
  # Two builds in one tree would overwrite each other's files: one at a time.
  exec {build_lock}>>"$BUILD_ROOT/windows.lock"
  wait_for_lock "$build_lock" "another run's build of $BUILD_ROOT/windows to finish"
  bash scripts/setup.sh
  cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
  cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target Dissolve PreviewHost
}
run_apart build >&2
[ "$apart_status" -eq 0 ] || exit "$apart_status"
stop_if_interrupted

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
wine_started=1
start_wine_env "$BUILD_ROOT/windows"
stop_if_interrupted

# The lock on this run's output folder; no wine process may hold it, since wine's own services
# can outlive the run.
exec {out_lock}</dev/null
gif_args=()
gif=
if [ -n "$wants_gif" ]; then
  # A folder of this run's own, the next free one of preview, preview-2, ... while other runs go
  # on. What an earlier run left there stays until this run's GIF is complete: the host writes
  # it under a temporary name and renames it over the old one.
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
  mkdir -p "$out"
  gif=$out/dissolve.gif
  # Before the user's options, so that an option left without its value is the host's to report.
  gif_args=(--gif "$(wine winepath -w "$gif" 2>/dev/null {out_lock}>&- {wine_env_keeper_fd}>&-)")
fi
stop_if_interrupted
earlier_gif=$(stat -c %i "$gif" 2>/dev/null || true)

# The host's process is the one run_apart starts, so that the keeper and the interrupts reach it.
run_host() {
  cd "$caller_dir"
  exec wine "$BUILD_ROOT/windows/bin/PreviewHost.exe" "${gif_args[@]}" "$@" </dev/null \
    {out_lock}>&- {wine_env_keeper_fd}>&-
}
run_apart --track run_host "$@"
status=$apart_status
# The host says so itself when an interrupt ended it.
[ "$status" -ne 130 ] || host_said_it=1
stop_if_interrupted
# A host whose wine process lost its server ends with 0 and nothing written.
if [ "$status" -eq 0 ] && [ -n "$gif" ]; then
  written=$(stat -c %i "$gif" 2>/dev/null || true)
  if [ -z "$written" ] || [ "$written" = "$earlier_gif" ]; then
    echo "main.sh: the preview host ended without writing $gif" >&2
    exit 1
  fi
fi
exit "$status"
