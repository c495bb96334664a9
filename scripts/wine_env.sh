# Sourced by the scripts: one Wine prefix inside the build tree, one Xvfb display, one wineserver.
# start_wine_env BUILD_DIR exports WINEPREFIX, WINEDEBUG and DISPLAY; stop_wine_env stops the Xvfb
# it started, by process id, and the prefix's wineserver when no other run still uses it.

wine_env_xvfb_pid=
wine_env_server_pid=
wine_env_lock_fd=
wine_env_user=

# Runs that share a prefix share its one wineserver: each registers in $WINEPREFIX.users, and the
# last one to stop ends the server. The prefix's set-up and the register change under a lock; no
# process that outlives its step may hold the lock's descriptor.
wine_env_lock() {
  exec {wine_env_lock_fd}>>"$WINEPREFIX.lock"
  if ! flock -n "$wine_env_lock_fd"; then
    echo "wine_env: waiting for another run to set up or stop the Wine prefix $WINEPREFIX" >&2
    flock "$wine_env_lock_fd"
  fi
}

wine_env_unlock() {
  exec {wine_env_lock_fd}>&-
  wine_env_lock_fd=
}

# True when a run other than this one is registered and alive; a dead run's entry is dropped.
wine_env_others_alive() {
  local entry pid alive=1
  for entry in "$WINEPREFIX.users"/*; do
    [ -e "$entry" ] || continue
    pid=${entry##*/}
    if [ "$pid" = "$wine_env_user" ]; then
      continue
    elif kill -0 "$pid" 2>/dev/null; then
      alive=0
    else
      rm -f "$entry"
    fi
  done
  return "$alive"
}

# A program that crashes ends at once and fails in its own name: no crash debugger attaches to
# it and holds it until its test's timeout. Wine 8 starts none for an empty debugger command.
wine_env_aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
wine_env_debugger_off() {
  wine reg add "$wine_env_aedebug" /v Debugger /d '' /f >/dev/null 2>&1 </dev/null {wine_env_lock_fd}>&-
}
wine_env_debugger_is_off() {
  awk -v key='[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\AeDebug]' '
    /^\[/ { in_key = index($0, key) == 1 }
    in_key && $0 == "\"Debugger\"=\"\"" { found = 1 }
    END { exit !found }' "$WINEPREFIX/system.reg"
}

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

  mkdir -p "$build_dir"
  wine_env_lock
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null {wine_env_lock_fd}>&-
    wine_env_debugger_off
    wineserver --wait {wine_env_lock_fd}>&-
  elif ! wine_env_debugger_is_off; then
    wine_env_debugger_off
    # The server this started, when no other run's was up, writes the registry as it ends.
    wine_env_others_alive || wineserver --wait {wine_env_lock_fd}>&-
  fi
  wine_env_user=$$
  mkdir -p "$WINEPREFIX.users"
  : >"$WINEPREFIX.users/$wine_env_user"
  # A persistent server, so that each test program does not pay for starting one; it ends at once
  # when another run's server is already up.
  wineserver --foreground --persistent >/dev/null 2>&1 </dev/null {wine_env_lock_fd}>&- &
  wine_env_server_pid=$!
  wine_env_unlock
  # Start wine's own services now, away from the test runner's pipes, which would otherwise stay
  # open as long as the services live.
  wine wineboot >/dev/null 2>&1 </dev/null
}

stop_wine_env() {
  if [ -n "$wine_env_user" ]; then
    wine_env_lock
    rm -f "$WINEPREFIX.users/$wine_env_user"
    # The server takes its client processes down with it when asked, not when killed.
    if ! wine_env_others_alive; then
      wineserver --kill 2>/dev/null {wine_env_lock_fd}>&- || true
      # Another run's server is no child of ours to wait for.
      wineserver --wait 2>/dev/null {wine_env_lock_fd}>&- || true
      [ -z "$wine_env_server_pid" ] || wait "$wine_env_server_pid" 2>/dev/null || true
    fi
    wine_env_unlock
    wine_env_user=
    wine_env_server_pid=
  fi
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_xvfb_pid=
  fi
}
