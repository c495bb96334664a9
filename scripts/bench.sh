#!/usr/bin/env bash
# Runs one benchmark: "native" (Google Benchmark, copies that do nothing), "wine" (the built
# module against BitBlt baselines, the parts and the pacing; "wine big" adds 3840x2160) or "soak"
# (1,000 transitions with GDI and heap figures). Extra arguments go to the program. The windows
# preset builds the Windows benchmark programs beside the module, with the same compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
what=${1:-native}
shift || true

case "$what" in
native)
  cmake --preset native -B "$BUILD_ROOT/native" >/dev/null
  cmake --build "$BUILD_ROOT/native" -j "$(nproc)" --target dissolve_bench
  "$BUILD_ROOT/native/bench/dissolve_bench" "$@"
  ;;
wine | soak)
  cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
  cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target transition_bench transition_soak
  source scripts/wine_env.sh
  start_wine_env "$BUILD_ROOT/windows"
  trap stop_wine_env EXIT
  program=transition_bench.exe
  [ "$what" = soak ] && program=transition_soak.exe
  (cd "$BUILD_ROOT/windows/bin" && wine "$program" "$@")
  ;;
*)
  echo "usage: $0 native|wine|soak [arguments]" >&2
  exit 2
  ;;
esac
