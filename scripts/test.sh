#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs every test: the native tests, the same under
# ASan/UBSan with a bounded fuzz run, and the Windows test programs under wine on one Xvfb
# display, against the module and the preview host that the windows preset built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
export BUILD_ROOT
jobs=$(nproc)

# windows (the product) before windows-tests, which copies its Dissolve.tns and PreviewHost.exe.
for preset in native windows windows-tests sanitize; do
  options=()
  [ "$preset" = windows-tests ] && options=(-DDISSOLVE_PRODUCT_BIN="$BUILD_ROOT/windows/bin")
  cmake --preset "$preset" -B "$BUILD_ROOT/$preset" "${options[@]}" >/dev/null
  cmake --build "$BUILD_ROOT/$preset" -j "$jobs"
done
# The user's package; the boundary tests check the module in it.
bash scripts/package.sh

# One Wine prefix for the run, in the tests' build tree.
source scripts/wine_env.sh
start_wine_env "$BUILD_ROOT/windows-tests"
trap stop_wine_env EXIT
export DISSOLVE_PACKAGE_DIR=$(winepath -w "$BUILD_ROOT/dist")

failed=()
bash scripts/check_reproducible.sh || failed+=(reproducible)
ctest --test-dir "$BUILD_ROOT/native" -j "$jobs" --output-on-failure || failed+=(native)
# Every case is its own wine process, one at a time: the cases that show windows share one display
# and its active window (they also hold one lock), and with eight at once a process of wine was
# seen to hang on its way out after its case had passed.
ctest --test-dir "$BUILD_ROOT/windows-tests" --output-on-failure || failed+=(windows-tests)
ctest --test-dir "$BUILD_ROOT/sanitize" -j "$jobs" --output-on-failure || failed+=(sanitize)

grep -h -o 'stat::number_of_executed_units: *[0-9]*' \
  "$BUILD_ROOT/sanitize/Testing/Temporary/LastTest.log" | sed 's/^/fuzz: /' || true

if [ "${#failed[@]}" -gt 0 ]; then
  # The failed cases by name, from each tree's record of its last run.
  for suite in "${failed[@]}"; do
    list="$BUILD_ROOT/$suite/Testing/Temporary/LastTestsFailed.log"
    [ -f "$list" ] && sed "s/^[0-9]*:/failed in $suite: /" "$list"
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed (native, windows-tests, sanitize, reproducible)."
