#!/usr/bin/env bash
# scripts/main.sh as a user runs it: two runs at once in one clone each end with their own report
# and GIF, standard output holds the report alone, an option left without its value gets the
# host's message, --frames keeps the default GIF, and a pipe given as a picture is named as one.
# Runs that fail, are interrupted, terminated or killed leave the earlier GIF byte for byte and
# nothing of theirs running, one interrupted while it writes its frames leaves the earlier frames,
# and one interrupted beside another leaves the other to finish.
# Usage: main_script_test.sh BUILD_ROOT (whose windows/ is the windows preset's tree)
set -uo pipefail

main=$(realpath "$(dirname "$0")/../../scripts/main.sh")
BUILD_ROOT=$(realpath "$1")
export BUILD_ROOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
# Seconds one run may take before it is stopped and failed.
deadline=180

fail() {
  echo "FAILED: case $1: $2"
  failures=$((failures + 1))
}

# The report is the host's from its first line on: nothing of the build comes before it.
check_report() {
  local name=$1 out=$2
  local first
  first=$(head -1 "$out")
  [[ "$first" == "module:   "* ]] || fail "$name" "expected the report's first line, module:, got: $first"
  ! grep -q -E '^(ninja:|\[[0-9]+/[0-9]+\]|-- )' "$out" ||
    fail "$name" "expected no build output on standard output, got: $(grep -m1 -E '^(ninja:|\[|-- )' "$out")"
  grep -q '^result:   the destination equals the new page$' "$out" ||
    fail "$name" "expected the result line, got: $(tail -1 "$out")"
}

# The GIF the report names (a wine path on drive Z:), its frames counted by ImageMagick; its
# path is left in gif_path.
check_gif() {
  local name=$1 out=$2
  local line path reported frames
  gif_path=
  line=$(grep '^gif:      ' "$out")
  path=$(sed -n 's/^gif:      Z:\(.*\): [0-9]* frames,.*/\1/p' <<<"$line" | tr '\\' '/')
  reported=$(sed -n 's/^gif: .*: \([0-9]*\) frames,.*/\1/p' <<<"$line")
  if [ -z "$path" ] || [ ! -f "$path" ]; then
    fail "$name" "expected the GIF the report names, got: ${line:-no gif line}"
    return
  fi
  frames=$(identify -format '%T ' "$path" 2>/dev/null | wc -w)
  [ "$frames" = "$reported" ] || fail "$name" "expected $reported frames in $path, got $frames"
  gif_path=$path
}

# Every process a run starts (its keeper and Xvfb, wine's server and services, the host) inherits
# the run's tag in its environment; list_tagged prints those still running.
list_tagged() {
  local entry listed=
  for entry in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$entry/environ"; } 2>/dev/null | grep -qxF "DISSOLVE_TEST_TAG=$1"; then
      listed+="${entry#/proc/} $(tr '\0' ' ' <"$entry/cmdline" 2>/dev/null | cut -c1-60); "
    fi
  done
  echo "$listed"
}

# What of the tagged runs is still running 10 s after they ended (a deadline for what is ending,
# as the server's clients are after it), or nothing.
left_running() {
  local listed
  for _ in $(seq 1 100); do
    listed=$(list_tagged "$1")
    [ -n "$listed" ] || return 0
    sleep 0.1
  done
  echo "$listed"
}

# start_run NAME TAG ARGS...: main.sh in a process group of its own, as a shell with job control
# starts a command at a terminal, so that it takes a Ctrl-C; its process id is left in run_pid.
start_run() {
  local name=$1 tag=$2
  shift 2
  set -m
  DISSOLVE_TEST_TAG=$tag bash "$main" "$@" >"$name.out" 2>"$name.err" &
  run_pid=$!
  set +m
}

# Until the run's report has reached its effect; false when it ended or the deadline passed first.
until_playing() {
  for _ in $(seq 1 "$((deadline * 10))"); do
    grep -q '^settings:' "$1.out" 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The run's exit code in run_rc; a run still going at the deadline is killed and has 99.
finish_run() {
  for _ in $(seq 1 "$((deadline * 10))"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL -- "-$1" 2>/dev/null
    wait "$1" 2>/dev/null
    run_rc=99
    return
  fi
  # Quiet: the shell would report a killed job.
  wait "$1" 2>/dev/null
  run_rc=$?
}

# The earlier GIF, as the next run in build/preview finds it.
gif=$BUILD_ROOT/preview/dissolve.gif
keep_earlier_gif() {
  cp "$gif" earlier.gif 2>/dev/null || fail "$1" "expected an earlier run's $gif to start from"
}
check_earlier_gif() {
  cmp -s earlier.gif "$gif" || fail "$1" "expected the earlier GIF byte for byte in $gif"
  [ ! -e "$gif.part" ] || fail "$1" "expected no temporary file, got $gif.part"
}

# Two runs at once: the first plays for about 5 s (48 batches with 100 ms waits); the second
# starts while it plays and ends first, which once stopped the wineserver the first still used.
name="two runs at once"
timeout "$deadline" bash "$main" --size 320x240 --settings 4,100 >first.out 2>first.err &
first_pid=$!
for _ in $(seq 1 "$((deadline * 10))"); do
  grep -q '^settings:' first.out 2>/dev/null && break
  kill -0 "$first_pid" 2>/dev/null || break
  sleep 0.1
done
timeout "$deadline" bash "$main" --size 64x48 >second.out 2>second.err
second_rc=$?
wait "$first_pid"
first_rc=$?
for run in first second; do
  rc_var=${run}_rc
  [ "${!rc_var}" -eq 0 ] || fail "$name" "expected the $run run's exit code 0, got ${!rc_var}: $(tail -3 $run.err)"
  check_report "$name, $run run" "$run.out"
done
grep -q '^settings: 4,100 ' first.out || fail "$name" "expected the first run's own settings, got: $(grep settings: first.out)"
grep -q '^settings: 7,1 ' second.out || fail "$name" "expected the second run's own settings, got: $(grep settings: second.out)"
check_gif "$name, first run" first.out
first_gif=$gif_path
check_gif "$name, second run" second.out
[ -z "$first_gif" ] || [ "$first_gif" != "$gif_path" ] ||
  fail "$name" "expected a GIF of each run's own, got $first_gif twice"
grep -q 'is in use by another run; this one writes' second.err ||
  fail "$name" "expected the second run to say it writes another folder, got: $(cat second.err)"

name="an option without its value"
timeout "$deadline" bash "$main" --size 64x48 --slow >missing.out 2>missing.err
rc=$?
[ "$rc" -eq 1 ] || fail "$name" "expected exit code 1, got $rc"
grep -q '^PreviewHost: --slow needs a value' missing.err ||
  fail "$name" "expected 'PreviewHost: --slow needs a value', got: $(tail -1 missing.err)"

name="--frames keeps the default GIF"
timeout "$deadline" bash "$main" --size 64x48 --frames frames >frames.out 2>frames.err
rc=$?
[ "$rc" -eq 0 ] || fail "$name" "expected exit code 0, got $rc: $(tail -3 frames.err)"
check_gif "$name" frames.out
[ -f frames/frame_0000.png ] || fail "$name" "expected frames/frame_0000.png"

# A fifo opened for reading would wait for a writer for ever.
name="a pipe given as a picture"
mkfifo pipe
timeout "$deadline" bash "$main" pipe pipe >pipe.out 2>pipe.err
rc=$?
[ "$rc" -eq 1 ] || fail "$name" "expected exit code 1, got $rc"
grep -q '^PreviewHost: pipe: is a pipe, not a regular file' pipe.err ||
  fail "$name" "expected 'pipe: is a pipe, not a regular file', got: $(cat pipe.err)"

# Input the host refuses: main.sh no longer empties the folder first, and the host checks before
# its report starts.
refusals=(
  "a bad option|--bogus|PreviewHost: unknown option --bogus (--help lists the options)"
  "a missing picture|nosuch.png other.png|PreviewHost: nosuch.png: cannot open: File not found (error 2)"
)
for entry in "${refusals[@]}"; do
  IFS='|' read -r name args expected <<<"$entry"
  keep_earlier_gif "$name"
  # shellcheck disable=SC2086
  timeout "$deadline" bash "$main" $args >refused.out 2>refused.err
  rc=$?
  [ "$rc" -eq 1 ] || fail "$name" "expected exit code 1, got $rc"
  [ ! -s refused.out ] || fail "$name" "expected nothing on standard output, got: $(head -3 refused.out)"
  [ "$(tail -1 refused.err)" = "$expected" ] ||
    fail "$name" "expected '$expected', got: $(tail -1 refused.err)"
  check_earlier_gif "$name"
done

# A run ended while it plays (an effect of about 5 s): by Ctrl-C, which a terminal sends to the
# script's process group; by a TERM to the script alone; by a kill of the script alone, which
# its keeper answers. Each exit code is 128 + the signal; the two that the script sees say so in
# one line.
endings=(
  "interrupted|-INT|group|130|PreviewHost: interrupted"
  "terminated|-TERM|script|143|PreviewHost: interrupted"
  "killed|-KILL|script|137|"
)
for entry in "${endings[@]}"; do
  IFS='|' read -r name signal whom expected_rc expected_line <<<"$entry"
  keep_earlier_gif "$name"
  tag="$name-$$"
  start_run ended "$tag" --size 320x240 --settings 4,100
  if until_playing ended "$run_pid"; then
    if [ "$whom" = group ]; then
      kill "$signal" -- "-$run_pid"
    else
      kill "$signal" "$run_pid"
    fi
  else
    fail "$name" "expected the run to play, got: $(tail -2 ended.err)"
  fi
  finish_run "$run_pid"
  [ "$run_rc" -eq "$expected_rc" ] ||
    fail "$name" "expected exit code $expected_rc, got $run_rc: $(tail -2 ended.err)"
  if [ -n "$expected_line" ]; then
    said=$(grep -i interrupt ended.err)
    [ "$said" = "$expected_line" ] || fail "$name" "expected one line '$expected_line', got: $said"
  fi
  left=$(left_running "$tag")
  [ -z "$left" ] || fail "$name" "expected nothing of the run left running, got: $left"
  check_earlier_gif "$name"
done

# Interrupted while it writes its frames (PNG files at 1920x1080, several seconds of writing, whose
# progress the host reports after 2 s): the new frames are dropped, those of the earlier run stay
# as they were, and nothing is left aside.
name="interrupted while writing the frames"
timeout "$deadline" bash "$main" --size 64x48 --frames written >written.out 2>written.err ||
  fail "$name" "expected an earlier run's frames to start from, got: $(tail -2 written.err)"
cp -r written written.before
tag="writing-$$"
start_run writing "$tag" --size 1920x1080 --tick 0 --slow 3 --frames written
writing=
for _ in $(seq 1 "$((deadline * 10))"); do
  grep -q '^PreviewHost: writing the frames: ' writing.err 2>/dev/null && writing=1 && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$writing" ]; then
  kill -INT -- "-$run_pid"
else
  fail "$name" "expected the frames' progress, got: $(tail -2 writing.err)"
fi
finish_run "$run_pid"
[ "$run_rc" -eq 130 ] || fail "$name" "expected exit code 130, got $run_rc: $(tail -2 writing.err)"
diff -r written.before written >/dev/null ||
  fail "$name" "expected the earlier frames as they were, got: $(ls written | head -5)"
[ ! -e written/frames.part ] || fail "$name" "expected nothing left aside, got written/frames.part"
left=$(left_running "$tag")
[ -z "$left" ] || fail "$name" "expected nothing of the run left running, got: $left"

# Two runs at once, the first interrupted: it started the server and wine's services, whose end
# once ended the other's host; the other finishes with its GIF and report.
name="two runs at once, one interrupted"
tag="two-$$"
start_run first "$tag" --size 320x240 --settings 4,100
first_pid=$run_pid
until_playing first "$first_pid" || fail "$name" "expected the first run to play, got: $(tail -2 first.err)"
start_run second "$tag" --size 320x240 --settings 4,100
second_pid=$run_pid
until_playing second "$second_pid" || fail "$name" "expected the second run to play, got: $(tail -2 second.err)"
# The tag reaches what the runs started, so that what is left of them would be found.
running=$(list_tagged "$tag")
for part in Xvfb wineserver PreviewHost.exe; do
  [[ "$running" == *"$part"* ]] || fail "$name" "expected a tagged $part while the runs play, got: $running"
done
kill -INT -- "-$first_pid"
finish_run "$first_pid"
[ "$run_rc" -eq 130 ] || fail "$name" "expected the first run's exit code 130, got $run_rc: $(tail -2 first.err)"
finish_run "$second_pid"
[ "$run_rc" -eq 0 ] || fail "$name" "expected the second run's exit code 0, got $run_rc: $(tail -3 second.err)"
check_report "$name, second run" second.out
check_gif "$name, second run" second.out
left=$(left_running "$tag")
[ -z "$left" ] || fail "$name" "expected nothing of either run left running, got: $left"

# The prefix serves the next run after all of these.
name="a run after the others"
timeout "$deadline" bash "$main" --size 64x48 >after.out 2>after.err
rc=$?
[ "$rc" -eq 0 ] || fail "$name" "expected exit code 0, got $rc: $(tail -3 after.err)"
check_report "$name" after.out
check_gif "$name" after.out

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all cases passed"
