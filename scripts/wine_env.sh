# Sourced by the scripts: one Wine prefix inside the build tree, one Xvfb display, one wineserver.
# start_wine_env BUILD_DIR exports WINEPREFIX, WINEDEBUG and DISPLAY; stop_wine_env ends this
# run's display and, when no other run still uses the prefix, the wineserver and every process of
# the prefix with it. A run that ends without stopping (killed) has the same done for it by its
# keeper (scripts/wine_env_keeper.sh).

wine_env_script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_env_lock_fd=
wine_env_user=
wine_env_keeper_fd=
wine_env_keeper_wait=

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
  wine reg add "$wine_env_aedebug" /v Debugger /d '' /f >/dev/null 2>&1 </dev/null \
    {wine_env_lock_fd}>&- {wine_env_keeper_fd}>&-
}
wine_env_debugger_is_off() {
  awk -v key='[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\AeDebug]' '
    /^\[/ { in_key = index($0, key) == 1 }
    in_key && $0 == "\"Debugger\"=\"\"" { found = 1 }
    END { exit !found }' "$WINEPREFIX/system.reg"
}

# Drops this run's entry; the last run kills the server, which takes its client processes (wine's
# services, and any program a killed run left) down with it.
wine_env_release() {
  wine_env_lock
  rm -f "$WINEPREFIX.users/$wine_env_user"
  if ! wine_env_others_alive; then
    wineserver --kill 2>/dev/null {wine_env_lock_fd}>&- || true
    wineserver --wait 2>/dev/null {wine_env_lock_fd}>&- || true
  fi
  wine_env_unlock
}

# Names a program of this run (its process id, or nothing) that the keeper interrupts should the
# run end without stopping.
wine_env_track() {
  echo "$1" >"$WINEPREFIX.users/$wine_env_user"
}

# The keeper holds this run's Xvfb and watches the run, in a session of its own, so that neither
# an interrupt of the run's process group nor a kill of the run ends it. It says its process id
# and the display's number on one pipe and waits on another for the run to say it has stopped.
wine_env_start_keeper() {
  local fifos own_display=1 number
  if [ -n "${DISSOLVE_USE_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then
    own_display=
  fi
  fifos=$(mktemp -d)
  mkfifo "$fifos/control" "$fifos/ready"
  setsid -w bash "$wine_env_script_dir/wine_env_keeper.sh" "$wine_env_user" "$own_display" \
    <"$fifos/control" >"$fifos/ready" &
  wine_env_keeper_wait=$!
  exec {wine_env_keeper_fd}>"$fifos/control"
  read -r _ number <"$fifos/ready" || number=
  rm -rf "$fifos"
  if [ -z "$number" ]; then
    echo "wine_env: the display or its keeper did not start" >&2
    return 1
  fi
  [ "$number" = - ] || export DISPLAY=":$number"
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

  mkdir -p "$build_dir"
  wine_env_user=$$
  mkdir -p "$WINEPREFIX.users"
  wine_env_start_keeper || return 1
  wine_env_lock
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 </dev/null {wine_env_lock_fd}>&- {wine_env_keeper_fd}>&-
    wine_env_debugger_off
    wineserver --wait {wine_env_lock_fd}>&- {wine_env_keeper_fd}>&-
  elif ! wine_env_debugger_is_off; then
    wine_env_debugger_off
    # The server this started, when no other run's was up, writes the registry as it ends.
    wine_env_others_alive || wineserver --wait {wine_env_lock_fd}>&- {wine_env_keeper_fd}>&-
  fi
  : >"$WINEPREFIX.users/$wine_env_user"
  # A persistent server, so that each program does not pay for starting one. Without --foreground
  # it puts itself in a session of its own once it listens: no run's interrupt reaches the server
  # the other runs use. It ends at once when another run's server is already up.
  wineserver --persistent >/dev/null 2>&1 </dev/null {wine_env_lock_fd}>&- {wine_env_keeper_fd}>&- ||
    true
  wine_env_unlock
  # Start wine's own services now, away from the test runner's pipes, which would otherwise stay
  # open as long as the services live.
  wine wineboot >/dev/null 2>&1 </dev/null {wine_env_keeper_fd}>&-
}

stop_wine_env() {
  if [ -n "$wine_env_user" ]; then
    wine_env_release
    wine_env_user=
  fi
  if [ -n "$wine_env_keeper_fd" ]; then
    # In a subshell: a keeper that has gone would end this shell with SIGPIPE.
    (echo stopped >&"$wine_env_keeper_fd") 2>/dev/null || true
    exec {wine_env_keeper_fd}>&-
    wine_env_keeper_fd=
    wait "$wine_env_keeper_wait" 2>/dev/null || true
  fi
}
