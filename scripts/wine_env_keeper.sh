#!/usr/bin/env bash
# A run's keeper, started by start_wine_env (scripts/wine_env.sh) in a session of its own: holds
# the run's Xvfb and ends it when the run stops. A run that ends without stopping (killed) would
# leave its display, its host and the prefix's server running: the keeper then interrupts the
# run's host, drops the run's entry and, when no other run is alive, stops the server.
# Usage: wine_env_keeper.sh RUN_PID OWN_DISPLAY (1: start an Xvfb; empty: the run uses its own).
# It writes "PID NUMBER" (the display's number, or - without one) on standard output, then waits
# for "stopped" or the end of standard input, or for the run's process to go.
set -u
source "$(dirname "$0")/wine_env.sh"
run_pid=$1
own_display=$2
xvfb_pid=

stop_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
trap 'stop_display; exit 143' TERM
# A reader of the run's standard error that has gone must not end the keeper before its work.
trap '' PIPE

number=-
if [ -n "$own_display" ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r number <"$fifo" || number=
  rm -f "$fifo"
  if [ -z "$number" ]; then
    stop_display
    exit 1
  fi
fi
echo "$BASHPID $number"
exec >/dev/null

# Whether the process is a program of this prefix: a pid the system has since given to another
# program is left alone.
is_ours() {
  { tr '\0' '\n' <"/proc/$1/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"
}

# The host cuts its effect short on an interrupt and writes nothing; one that does not end soon
# is killed.
end_tracked_program() {
  local pid='' tries
  { read -r pid <"$WINEPREFIX.users/$run_pid"; } 2>/dev/null || true
  [ -n "$pid" ] || return 0
  for tries in $(seq 1 100); do
    is_ours "$pid" || return 0
    # Again every second: one that came before the program listened is lost.
    [ $((tries % 10)) -ne 1 ] || kill -INT "$pid" 2>/dev/null || true
    sleep 0.1
  done
  ! is_ours "$pid" || kill -KILL "$pid" 2>/dev/null || true
}

stopped=
while :; do
  if read -r -t 0.5 word; then
    if [ "$word" = stopped ]; then
      stopped=1
      break
    fi
  elif [ $? -le 128 ]; then
    break # the run closed its end without a word: it has gone
  fi
  kill -0 "$run_pid" 2>/dev/null || break
done

if [ -z "$stopped" ]; then
  echo "wine_env: run $run_pid ended without stopping; its keeper ends what it left" >&2
  end_tracked_program
  # shellcheck disable=SC2034 # wine_env_release drops this run's entry by it
  wine_env_user=$run_pid
  wine_env_release
fi
stop_display
