#!/usr/bin/env bash
# The preview host's GIF writing time against ImageMagick's for the same frames (the host's
# --frames), and the whole run of the largest accepted pages. Run by scripts/bench.sh gif inside
# its wine environment. Usage: bench_gif.sh BIN WORK [OTHER_BIN]
set -euo pipefail
bin=$1
work=$2
other=${3:-}

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# One host's GIF of one case: the writing time it reports, or (for a build that does not report
# it) the run with --gif less the run without; then ImageMagick on the same frames.
measure() {
  local host=$1 label=$2
  shift 2
  local frames="$work/frames" gif="$work/host.gif"
  rm -rf "$frames" "$gif"
  local start end written
  start=$(now)
  (cd "$(dirname "$host")" && wine "$(basename "$host")" "$@" --frames "$(winepath -w "$frames")" --gif "$(winepath -w "$gif")" 2>/dev/null) >"$work/out.txt"
  end=$(now)
  written=$(sed -n 's/.*written in \([0-9.]*\) s$/\1/p' "$work/out.txt")
  if [ -z "$written" ]; then
    local bare_start bare_end
    bare_start=$(now)
    (cd "$(dirname "$host")" && wine "$(basename "$host")" "$@" >/dev/null 2>&1)
    bare_end=$(now)
    written=$(awk -v g="$(seconds "$start" "$end")" -v b="$(seconds "$bare_start" "$bare_end")" 'BEGIN { printf "%.2f", g - b }')
  fi
  local count
  count=$(ls "$frames"/frame_*.png | wc -l)
  start=$(now)
  convert -delay 2 "$frames"/frame_*.png -loop 0 "$work/magick.gif"
  end=$(now)
  local magick
  magick=$(seconds "$start" "$end")
  printf '%-28s %-22s %6s %10s %10s %7s %9s %9s\n' "$*" "$label" "$count" "$written" "$magick" \
    "$(awk -v a="$written" -v b="$magick" 'BEGIN { printf "%.3f", a / b }')" \
    "$(stat -c %s "$gif")" "$(stat -c %s "$work/magick.gif")"
}

printf '%-28s %-22s %6s %10s %10s %7s %9s %9s\n' case build frames "host s" "convert s" ratio \
  "host B" "convert B"
for entry in "--size 640x480 --slow 10" "--size 1920x1080"; do
  # shellcheck disable=SC2086
  measure "$bin/PreviewHost.exe" this $entry
  if [ -n "$other" ]; then
    # shellcheck disable=SC2086
    measure "$other/PreviewHost.exe" other $entry
  fi
done

echo
echo "The largest accepted pages, from start to GIF (s):"
for entry in "--size 4096x4096" "--size 8192x2048" "--size 4096x4096 --tick 0" "--size 8192x2048 --tick 0"; do
  start=$(now)
  # shellcheck disable=SC2086
  (cd "$bin" && wine PreviewHost.exe $entry --gif "$(winepath -w "$work/large.gif")" >"$work/large.txt" 2>/dev/null)
  end=$(now)
  printf '  %-30s %8s  (call %s ms, GIF written in %s s)\n' "$entry" "$(seconds "$start" "$end")" \
    "$(sed -n 's/^call: *\([0-9.]*\) ms$/\1/p' "$work/large.txt")" \
    "$(sed -n 's/.*written in \([0-9.]*\) s$/\1/p' "$work/large.txt")"
done
