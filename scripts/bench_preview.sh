#!/usr/bin/env bash
# The preview host's call against a plain host's, same pages and module, on the platform's clock
# (the preview with --tick 0); then the built-in pages under each clock. Run by scripts/bench.sh
# preview inside its wine environment. Usage: bench_preview.sh BIN WORK [OTHER_BIN]
set -euo pipefail
bin=$1
work=$2
other=${3:-}
runs=${RUNS:-3}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The preview's call times over the runs; $1 the host, the rest its arguments.
preview_calls() {
  local host=$1
  shift
  for _ in $(seq "$runs"); do
    (cd "$(dirname "$host")" && wine "$(basename "$host")" "$@" 2>/dev/null) |
      sed -n 's/^call: *\([0-9.]*\) ms$/\1/p'
  done | tr '\n' ' '
}

echo "The call at 7,1, median of $runs runs, ms (the preview on the platform's clock):"
printf '%-10s %10s %10s %7s' size plain preview ratio
[ -n "$other" ] && printf ' %12s %7s' "other build" ratio
echo
for size in 640x480 1920x1080 4096x4096 8192x2048; do
  plain=$(cd "$bin" && wine plain_host_bench.exe "$size" 7,1 "$runs" | sed 's/.*median \([0-9.]*\) ms/\1/')
  preview=$(preview_calls "$bin/PreviewHost.exe" --size "$size" --tick 0 | median)
  printf '%-10s %10s %10s %7s' "$size" "$plain" "$preview" "$(awk -v a="$preview" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')"
  if [ -n "$other" ]; then
    # Another build's preview, which may know no --tick: its clock is the platform's anyway.
    previous=$(preview_calls "$other/PreviewHost.exe" --size "$size" | median)
    printf ' %12s %7s' "$previous" "$(awk -v a="$previous" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')"
  fi
  echo
done

echo
echo "The built-in pages (320x240, 7,1, 17 waits), median of $runs runs, ms:"
for clock in "" "--tick 0"; do
  printf '  %-32s %s\n' "this build ${clock:-(default clock)}" "$(preview_calls "$bin/PreviewHost.exe" $clock | median)"
done
if [ -n "$other" ]; then
  printf '  %-32s %s\n' "other build" "$(preview_calls "$other/PreviewHost.exe" | median)"
fi
