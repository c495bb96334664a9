# Sourced by the scripts: one Wine prefix inside the build tree, one Xvfb display, one wineserver.
# start_wine_env BUILD_DIR exports WINEPREFIX, WINEDEBUG and DISPLAY; stop_wine_env stops what it
# started, by process id.

wine_env_xvfb_pid=
wine_env_server_pid=

start_wine_env() {
  local build_dir
  build_dir=$(realpath -m "$1")
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Our programs are all 32-bit; a 32-bit prefix is smaller and quicker to create.
  export WINEARCH=win32

  # DISSOLVE_USE_DISPLAY=1 keeps the user's own display.
  if [ -z "${DISSOLVE_USE_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    wine_env_xvfb_pid=$!
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
  fi

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null
    wineserver --wait
  fi
  # A persistent server, so that each test program does not pay for starting one.
  wineserver --foreground --persistent >/dev/null 2>&1 </dev/null &
  wine_env_server_pid=$!
  # Start wine's own services now, away from the test runner's pipes, which would otherwise stay
  # open as long as the services live.
  wine wineboot >/dev/null 2>&1 </dev/null
}

stop_wine_env() {
  # The server takes its client processes down with it when asked, not when killed.
  if [ -n "$wine_env_server_pid" ]; then
    wineserver --kill 2>/dev/null || true
    wait "$wine_env_server_pid" 2>/dev/null || true
    wine_env_server_pid=
  fi
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_xvfb_pid=
  fi
}
