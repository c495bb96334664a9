#!/usr/bin/env bash
# Runs one benchmark: "native" (Google Benchmark, copies that do nothing), "wine" (the built
# module against BitBlt baselines, the parts and the pacing; "wine big" adds 3840x2160), "soak"
# (1,000 transitions with GDI and heap figures), "preview" (the preview's call against a plain
# host's, and the built-in pages under each clock), "gif" (the preview's GIF against
# ImageMagick's of the same frames), "colours" (the pages as the preview's GIF shows them against
# ImageMagick's GIF of each, by PSNR after a blur) or "fuzz [N]" (every fuzz target of the
# sanitize preset for N inputs, 10^8 by default, as for a release, one after another). Extra
# arguments go to the program; "preview", "gif" and "colours" take another build's bin folder to
# run beside this one (RUNS=n sets the runs of "preview"). The windows preset builds the Windows
# benchmark programs beside the module, with the same compiler.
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
preview | gif | colours)
  cmake --preset windows -B "$BUILD_ROOT/windows" >/dev/null
  cmake --build "$BUILD_ROOT/windows" -j "$(nproc)" --target PreviewHost plain_host_bench >&2
  bin="$BUILD_ROOT/windows/bin"
  other=${1:+$(realpath "$1")}
  source scripts/wine_env.sh
  start_wine_env "$BUILD_ROOT/windows"
  work=$(mktemp -d)
  trap 'stop_wine_env; rm -rf "$work"' EXIT
  bash "scripts/bench_$what.sh" "$bin" "$work" "$other"
  ;;
fuzz)
  runs=${1:-100000000}
  # The sanitizers' preset, optimised as libFuzzer advises: the same checks, several times the
  # inputs a second of the tests' debug build.
  build="$BUILD_ROOT/fuzz"
  cmake --preset sanitize -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" >&2
  findings="$build/fuzz-findings"
  rm -rf "$findings"
  mkdir -p "$findings"
  # One target after another, each on every core: its inputs shared among processes of different
  # seeds, their counts added up.
  workers=$(nproc)
  failed=0
  # One line a target: the program, then its corpus folders (tab-separated).
  while IFS=$'\t' read -r program folders; do
    name=$(basename "$program")
    IFS=$'\t' read -r -a corpus <<<"$folders"
    start=$(date +%s%N)
    pids=()
    for worker in $(seq "$workers"); do
      share=$((runs / workers + (worker <= runs % workers ? 1 : 0)))
      "$program" -runs="$share" -seed="$worker" -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "${corpus[@]}" >"$findings/$name.$worker.log" 2>&1 </dev/null &
      pids+=("$!")
    done
    rc=0
    for pid in "${pids[@]}"; do wait "$pid" || rc=$?; done
    seconds=$((($(date +%s%N) - start) / 1000000000))
    count=$(cat "$findings/$name".*.log |
      sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')
    if [ "$rc" -eq 0 ]; then
      echo "$name: $count inputs in $seconds s ($workers processes), nothing found"
    else
      echo "$name: FOUND a fault after $seconds s (exit code $rc), see $findings/$name.*.log"
      failed=1
    fi
  done <"$build/fuzz_targets.txt"
  exit "$failed"
  ;;
*)
  echo "usage: $0 native|wine|soak|preview|gif|colours|fuzz [arguments]" >&2
  exit 2
  ;;
esac
