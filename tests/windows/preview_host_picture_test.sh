#!/usr/bin/env bash
# The preview host end to end on small pictures of each format, Unicode names included: the GIF
# and the PNG frames it writes, read back by ImageMagick as an independent reader.
# Usage: preview_host_picture_test.sh PreviewHost.exe (wine's prefix and display in the environment)
set -uo pipefail

host=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAILED: case $1: $2"
  failures=$((failures + 1))
}

# Fixtures in 8 bits per channel and under 255 colours, so that each GIF frame's palette holds
# every colour exactly. The JPEG's colours fill whole 8x8 blocks, which decode without ringing.
convert -size 96x64 xc:'#1e3c78' -fill '#f0c828' -draw 'rectangle 8,8 47,39' \
  -fill '#30a050' -draw 'rectangle 56,16 87,55' -depth 8 old.png
convert -size 96x64 gradient:'#c83c28-#283cc8' -depth 8 new.png
convert -size 96x64 xc:'#b02030' -fill '#20b040' -draw 'rectangle 0,0 47,31' \
  -sampling-factor 1x1 -quality 100 old.jpg
convert new.png -type palette BMP3:new8.bmp
convert old.png old.gif
convert new.png -depth 8 -compress lzw new.tif
convert -size 400x300 xc:'#202080' -fill '#e0e040' -draw 'circle 200,150 200,60' -depth 8 \
  +antialias big_old.png
convert -size 400x300 xc:'#f0a030' -fill '#2060a0' -draw 'rectangle 40,40 360,260' -depth 8 \
  BMP3:big_new.bmp
cp old.png 'старая страница.png'
cp new.png '新しいページ.png'

# Per case: the two pages, the host's options, the fewest GIF frames expected. Hold 500 ms.
cases=(
  "png, delay 1|old.png|new.png|--settings 7,1|2"
  "jpeg to 8-bit bmp, batches of 20 ms|old.jpg|new8.bmp|--settings=4,20|4"
  "gif to tiff, 10 times slower|old.gif|new.tif|--settings 4,20 --slow 10|4"
  "delay 0, 5 times slower|big_old.png|big_new.bmp|--settings 4,0 --slow=5|3"
  "unicode names|старая страница.png|新しいページ.png|--settings 4,20|4"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name old new options min_frames <<<"$entry"
  rm -rf out && mkdir out
  gif='out/предпросмотр.gif'
  # shellcheck disable=SC2086
  wine "$host" "$old" "$new" $options --hold 500 --gif "$gif" --frames out/кадры \
    >stdout.txt 2>stderr.txt
  rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "$name" "expected exit code 0, got $rc: $(cat stderr.txt)"
    continue
  fi
  slow=$(sed -n 's/.*--slow[= ]\([0-9]*\).*/\1/p' <<<"$options")
  slow=${slow:-1}
  call_ms=$(sed -n 's/^call: *\([0-9.]*\) ms$/\1/p' stdout.txt)
  reported=$(sed -n 's/^gif: .*: \([0-9]*\) frames,.*/\1/p' stdout.txt)

  # The frames ImageMagick reads are the ones the host said it wrote, and there are enough.
  delays=$(identify -format '%T ' "$gif" 2>/dev/null)
  frames=$(wc -w <<<"$delays")
  [ "$frames" = "$reported" ] || fail "$name" "expected $reported frames (the host's count), got $frames"
  [ "$frames" -ge "$min_frames" ] || fail "$name" "expected at least $min_frames frames, got $frames"

  # The delays add up to the two holds and the measured call times the slow-down, within 3/100 s
  # (the call's time is printed to 0.1 ms, and each end is rounded to 1/100 s).
  sum=0
  for d in $delays; do sum=$((sum + d)); done
  expected=$(awk -v ms="$call_ms" -v s="$slow" 'BEGIN { printf "%d", 100 + ms * s / 10 + 0.5 }')
  diff=$((sum - expected))
  [ "${diff#-}" -le 3 ] ||
    fail "$name" "expected delays summing to $expected/100 s (call $call_ms ms, slow $slow), got $sum"
  if [ "$slow" -gt 1 ]; then
    grep -q "shown $slow× slower" stdout.txt || fail "$name" "expected the output to say 'shown $slow× slower'"
  fi

  # The GIF loops, and its last frame (and the last PNG frame) is the new page, its first the old
  # one, to within 1 in each channel.
  verbose=$(identify -verbose "$gif" 2>/dev/null)
  grep -q 'Iterations: 0' <<<"$verbose" || fail "$name" "expected the GIF to loop for ever"
  convert "$gif" -coalesce png:frame-%d.png
  last=$(ls frame-*.png | sort -t- -k2 -n | tail -1)
  last_png=$(ls out/кадры/frame_*.png | sort | tail -1)
  for check in "$last|$new" "frame-0.png|$old" "$last_png|$new"; do
    IFS='|' read -r shown page <<<"$check"
    peak=$(compare -metric PAE "$shown" "$page" null: 2>&1 | sed 's/ .*//')
    [ "${peak%.*}" -le 257 ] 2>/dev/null ||
      fail "$name" "expected $shown to equal $page within 1, got a peak error of $peak/65535"
  done
  rm -f frame-*.png
  listed=$(grep -c '^frame_' out/кадры/frames.txt)
  on_disk=$(ls out/кадры/frame_*.png | wc -l)
  [ "$listed" = "$on_disk" ] || fail "$name" "expected frames.txt to list the $on_disk frames, got $listed"
  [ -e "$gif.part" ] && fail "$name" "a temporary file was left behind"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all ${#cases[@]} cases passed"
