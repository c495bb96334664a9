#!/usr/bin/env bash
# Sets up the machine, builds every preset and runs every test: the native tests, the same under
# ASan/UBSan with a bounded fuzz run, and the Windows programs under wine on one Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
export BUILD_ROOT
jobs=$(nproc)

for preset in native windows sanitize; do
  cmake --preset "$preset" -B "$BUILD_ROOT/$preset" >/dev/null
  cmake --build "$BUILD_ROOT/$preset" -j "$jobs"
done
# The user's package; the boundary tests check the module in it.
bash scripts/package.sh

source scripts/wine_env.sh
start_wine_env "$BUILD_ROOT/windows"
trap stop_wine_env EXIT
export DISSOLVE_PACKAGE_DIR=$(winepath -w "$BUILD_ROOT/dist")

failed=()
bash scripts/check_reproducible.sh || failed+=(reproducible)
ctest --test-dir "$BUILD_ROOT/native" -j "$jobs" --output-on-failure || failed+=(native)
# The Windows programs share one display and one active window; run them one at a time.
ctest --test-dir "$BUILD_ROOT/windows" --output-on-failure || failed+=(windows)
ctest --test-dir "$BUILD_ROOT/sanitize" -j "$jobs" --output-on-failure || failed+=(sanitize)

grep -h -o 'stat::number_of_executed_units: *[0-9]*' \
  "$BUILD_ROOT/sanitize/Testing/Temporary/LastTest.log" | sed 's/^/fuzz: /' || true

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed (native, windows, sanitize, reproducible)."
