#!/usr/bin/env bash
# The main job: sets up the machine, builds Dissolve.tns and shows what it is.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target Dissolve

module="$BUILD_ROOT/windows/bin/Dissolve.tns"
echo "$(basename "$module"): $(stat -c %s "$module") bytes"
i686-w64-mingw32-objdump -p "$module" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'
