#!/usr/bin/env bash
# The preview host's call against a plain host's, same pages, settings and module, on the
# platform's clock (the preview with --tick 0); then the built-in pages under each clock. Run by
# scripts/bench.sh preview inside its wine environment. Usage: bench_preview.sh BIN WORK [OTHER_BIN]
set -euo pipefail
bin=$1
work=$2
other=${3:-}
runs=${RUNS:-3}
settings=7,1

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

# Whether the build in $1 knows --tick; one that does not plays on the platform's clock anyway.
knows_tick() { (cd "$1" && wine PreviewHost.exe --help 2>/dev/null) | grep -q -- '--tick'; }
other_clock=()
if [ -n "$other" ] && knows_tick "$other"; then
  other_clock=(--tick 0)
fi

echo "The call at $settings, median of $runs runs, ms (each preview on the platform's clock):"
printf '%-10s %10s %10s %7s' size plain preview ratio
[ -n "$other" ] && printf ' %12s %7s' "other build" ratio
echo
for size in 640x480 1920x1080 4096x4096 8192x2048; do
  plain=$(cd "$bin" && wine plain_host_bench.exe "$size" "$settings" "$runs" | sed 's/.*median \([0-9.]*\) ms/\1/')
  preview=$(preview_calls "$bin/PreviewHost.exe" --size "$size" --settings "$settings" --tick 0 | median)
  printf '%-10s %10s %10s %7s' "$size" "$plain" "$preview" "$(awk -v a="$preview" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')"
  if [ -n "$other" ]; then
    previous=$(preview_calls "$other/PreviewHost.exe" --size "$size" --settings "$settings" "${other_clock[@]}" | median)
    printf ' %12s %7s' "$previous" "$(awk -v a="$previous" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')"
  fi
  echo
done

echo
echo "The built-in pages (320x240, $settings, 17 waits), median of $runs runs, ms:"
for clock in "" "--tick 0"; do
  printf '  %-32s %s\n' "this build ${clock:-(default clock)}" "$(preview_calls "$bin/PreviewHost.exe" --settings "$settings" $clock | median)"
done
if [ -n "$other" ]; then
  printf '  %-32s %s\n' "other build (default clock)" "$(preview_calls "$other/PreviewHost.exe" --settings "$settings" | median)"
  if [ "${#other_clock[@]}" -gt 0 ]; then
    printf '  %-32s %s\n' "other build ${other_clock[*]}" "$(preview_calls "$other/PreviewHost.exe" --settings "$settings" "${other_clock[@]}" | median)"
  fi
fi
