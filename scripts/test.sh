#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs every test: the native tests, the same under
# ASan/UBSan with a bounded fuzz run, the reproducible check, the formatting of the sources, and the
# Windows test programs under wine on one Xvfb display, against the module and the preview host
# that the windows preset built.
# Parts that need nothing of each other run at once, each into a log of its own, printed whole
# under a line with the part's result when it ends; the run ends with the time of each part and,
# when something failed, the failed parts and cases by name.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
export BUILD_ROOT
jobs=$(nproc)
logs="$BUILD_ROOT/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
# The trees' records of their last ctest run are read at the end: none from an earlier run stays.
rm -f "$BUILD_ROOT"/{native,sanitize,windows-tests}/Testing/Temporary/Last*.log
run_started=$EPOCHREALTIME

# build_preset PRESET NICENESS [CMAKE OPTIONS]
build_preset() {
  nice -n "$2" cmake --preset "$1" -B "$BUILD_ROOT/$1" "${@:3}" >/dev/null &&
    nice -n "$2" cmake --build "$BUILD_ROOT/$1" -j "$jobs"
}

run_ctest() {
  ctest --test-dir "$BUILD_ROOT/$1" --output-on-failure "${@:2}"
}

seconds_since() {
  awk -v from="$1" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }'
}

# A step of a part, its time written last in the part's log and gathered in the summary.
step() {
  local what=$1 started=$EPOCHREALTIME status=0
  shift
  "$@" || status=$?
  echo "---- $what: $(seconds_since "$started") s$([ "$status" -eq 0 ] || echo ", FAILED")"
  return "$status"
}

# The builds off the longest path (the windows builds, then the Windows tests) yield the processor.
part_native() {
  step "build native" build_preset native 10 && step "native tests" run_ctest native -j "$jobs"
}
part_sanitize() {
  step "build sanitize" build_preset sanitize 10 &&
    step "sanitize tests" run_ctest sanitize -j "$jobs"
}
part_reproducible() { step "reproducible check" nice -n 10 bash scripts/check_reproducible.sh; }
# The sources as .clang-format lays them out; clang-format names each line that differs.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.c' '*.cpp' '*.h'
  else
    find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
check_format() { list_sources | xargs -0 clang-format --dry-run -Werror; }
part_format() { step "format check" check_format; }
# windows (the product) before windows-tests, which copies its Dissolve.tns and PreviewHost.exe;
# the package between them, for the boundary tests that check the module in it.
part_windows_build() {
  step "build windows" build_preset windows 0 && step "package" bash scripts/package.sh &&
    step "build windows-tests" build_preset windows-tests 0 \
      -DDISSOLVE_PRODUCT_BIN="$BUILD_ROOT/windows/bin"
}
# Cases at once: those that show windows hold one lock (they share the display and its active
# window), the others run beside them.
part_windows_tests() { step "windows tests" run_ctest windows-tests -j "$jobs"; }

# Every part is a job of its own process group, so that an interrupted run can end it whole.
set -m
declare -A running=() part_started=() part_seconds=()
part_order=()
failed=()

start_part() {
  (
    set +e
    "part_${1//-/_}"
  ) >"$logs/$1.log" 2>&1 </dev/null &
  running[$!]=$1
  part_started[$1]=$EPOCHREALTIME
  part_order+=("$1")
}

# The part's log, whole, under its result.
report_part() {
  local name=$1 status=$2
  part_seconds[$name]=$(seconds_since "${part_started[$name]}")
  if [ "$status" -eq 0 ]; then
    echo "==== $name: passed in ${part_seconds[$name]} s ($logs/$name.log)"
  else
    echo "==== $name: FAILED (exit status $status) after ${part_seconds[$name]} s ($logs/$name.log)"
    failed+=("$name")
  fi
  cat "$logs/$name.log"
}

# wine's desktop held open by a program of ours, started away from the test runner's pipes (see
# tests/windows/desktop_keeper.cpp); it ends when this shell closes its input.
keeper_pid=
keeper_input=
start_desktop_keeper() {
  local program="$BUILD_ROOT/windows-tests/bin/desktop_keeper.exe"
  coproc desktop_keeper { exec wine "$program" 2>/dev/null; }
  # bash drops these names once the program ends.
  keeper_pid=$desktop_keeper_PID
  keeper_input=${desktop_keeper[1]}
  local line=
  read -r -t 60 line <&"${desktop_keeper[0]}" || true
  [ "$line" = ready ]
}
stop_desktop_keeper() {
  if [ -n "$keeper_input" ]; then
    eval "exec $keeper_input>&-"
    keeper_input=
  fi
}

finish() {
  local pid
  for pid in "${!running[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  stop_desktop_keeper
  stop_wine_env
  if [ -n "$keeper_pid" ]; then
    wait "$keeper_pid" 2>/dev/null || true
  fi
}

source scripts/wine_env.sh
trap finish EXIT
# An interrupted run ends here, its parts with it.
trap 'exit 130' INT
trap 'exit 143' TERM

start_part windows-build
start_part native
start_part sanitize
start_part reproducible
start_part format

# Meanwhile the Wine prefix (made on its first use) and the display, in this shell, whose
# environment the Windows tests then inherit.
wine_started=$EPOCHREALTIME
wine_ready=false
if start_wine_env "$BUILD_ROOT/windows-tests" >"$logs/wine-env.log" 2>&1; then
  wine_ready=true
  wine_seconds=$(seconds_since "$wine_started")
  echo "==== wine environment: ready in $wine_seconds s"
else
  wine_seconds=$(seconds_since "$wine_started")
  echo "==== wine environment: FAILED after $wine_seconds s"
  cat "$logs/wine-env.log"
  failed+=(wine-env)
fi

while [ "${#running[@]}" -gt 0 ]; do
  status=0
  wait -n -p finished "${!running[@]}" || status=$?
  name=${running[$finished]}
  unset "running[$finished]"
  report_part "$name" "$status"
  if [ "$name" = windows-build ]; then
    if [ "$status" -ne 0 ] || [ "$wine_ready" != true ]; then
      echo "==== windows-tests: not run, for want of the build or the wine environment"
      failed+=(windows-tests)
    elif ! start_desktop_keeper; then
      echo "==== windows-tests: not run, wine's desktop did not open within 60 s"
      failed+=(windows-tests)
    else
      DISSOLVE_PACKAGE_DIR=$(winepath -w "$BUILD_ROOT/dist")
      export DISSOLVE_PACKAGE_DIR
      start_part windows-tests
    fi
  fi
done

echo "==== parts, and the steps of each"
echo "wine environment: $wine_seconds s"
for name in "${part_order[@]}"; do
  echo "$name: ${part_seconds[$name]} s"
  sed -n 's/^---- /  /p' "$logs/$name.log"
done
echo "total: $(seconds_since "$run_started") s"
grep -h -o 'stat::number_of_executed_units: *[0-9]*' \
  "$BUILD_ROOT/sanitize/Testing/Temporary/LastTest.log" 2>/dev/null | sed 's/^/fuzz: /' || true

if [ "${#failed[@]}" -gt 0 ]; then
  # The failed cases by name, from each tree's record of this run.
  for part in "${failed[@]}"; do
    list="$BUILD_ROOT/$part/Testing/Temporary/LastTestsFailed.log"
    if [ -f "$list" ]; then
      sed "s/^[0-9]*:/failed in $part: /" "$list"
    fi
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed (native, windows-tests, sanitize, reproducible, format)."
