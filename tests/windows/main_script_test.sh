#!/usr/bin/env bash
# scripts/main.sh as a user runs it: two runs at once in one clone each end with their own report
# and GIF, standard output holds the report alone, an option left without its value gets the
# host's message, --frames keeps the default GIF, and a pipe given as a picture is named as one.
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

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all cases passed"
