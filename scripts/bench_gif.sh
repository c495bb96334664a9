#!/usr/bin/env bash
# The preview host's GIF: its writing time against ImageMagick's for the same frames (the host's
# --frames), and for large pages the frames, the GIF's size, the writing time and the host's peak
# memory (the wine process's largest resident set, from GNU time). Run by scripts/bench.sh gif
# inside its wine environment. Usage: bench_gif.sh BIN WORK [OTHER_BIN]
set -euo pipefail
bin=$1
work=$2
other=${3:-}

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The host's report line "gif:      PATH: N frames, ..., written in S s": the frames, the seconds.
gif_frames() { sed -n 's/^gif: .*: \([0-9]*\) frames,.*/\1/p' "$1"; }
gif_seconds() { sed -n 's/^gif: .*written in \([0-9.]*\) s$/\1/p' "$1"; }

# One host's GIF of one case, then ImageMagick on the same frames. Each page size is chosen so
# that ImageMagick's pixel cache, as Debian's policy bounds it, holds all the frames at once.
measure() {
  local host=$1 label=$2
  shift 2
  local frames="$work/frames" gif="$work/host.gif"
  rm -rf "$frames" "$gif"
  (cd "$(dirname "$host")" && wine "$(basename "$host")" "$@" --frames "$(winepath -w "$frames")" --gif "$(winepath -w "$gif")" 2>/dev/null) >"$work/out.txt"
  local written count start end magick
  written=$(gif_seconds "$work/out.txt")
  count=$(ls "$frames"/frame_*.png | wc -l)
  start=$(now)
  convert -delay 2 "$frames"/frame_*.png -loop 0 "$work/magick.gif"
  end=$(now)
  magick=$(seconds "$start" "$end")
  printf '%-32s %-6s %6s %8s %10s %7s %9s %9s\n' "$*" "$label" "$count" "$written" "$magick" \
    "$(awk -v a="$written" -v b="$magick" 'BEGIN { printf "%.3f", a / b }')" \
    "$(stat -c %s "$gif")" "$(stat -c %s "$work/magick.gif")"
}

# One host's GIF alone: frames, bytes, writing time, the whole run and the peak memory.
measure_large() {
  local host=$1 label=$2
  shift 2
  local gif="$work/large.gif" start end
  rm -f "$gif"
  start=$(now)
  (cd "$(dirname "$host")" && /usr/bin/time -f '%M' -o "$work/peak.txt" wine "$(basename "$host")" "$@" --gif "$(winepath -w "$gif")" 2>/dev/null) >"$work/large.txt"
  end=$(now)
  printf '%-32s %-6s %6s %10s %8s %8s %8s\n' "$*" "$label" "$(gif_frames "$work/large.txt")" \
    "$(stat -c %s "$gif")" "$(gif_seconds "$work/large.txt")" "$(seconds "$start" "$end")" \
    "$(awk '{ printf "%.0f", $1 / 1024 }' "$work/peak.txt")"
}

builds=("$bin/PreviewHost.exe|this")
[ -n "$other" ] && builds+=("$other/PreviewHost.exe|other")

printf '%-32s %-6s %6s %8s %10s %7s %9s %9s\n' case build frames "host s" "convert s" ratio \
  "host B" "convert B"
for entry in "--size 640x480 --slow 10" "--size 1920x1080 --fps 5"; do
  for build in "${builds[@]}"; do
    # shellcheck disable=SC2086
    measure "${build%|*}" "${build#*|}" $entry
  done
done

echo
printf '%-32s %-6s %6s %10s %8s %8s %8s\n' case build frames "GIF B" "write s" "run s" "peak MB"
for entry in "--size 1920x1080" "--size 3840x2160 --gif-width 960" "--size 3840x2160" \
  "--size 8192x2048" "--size 8192x2048 --tick 0"; do
  for build in "${builds[@]}"; do
    # shellcheck disable=SC2086
    measure_large "${build%|*}" "${build#*|}" $entry
  done
done
