#!/usr/bin/env bash
# The preview host end to end on small pictures of each format, Unicode names included: the GIF
# and the PNG frames it writes, read back by ImageMagick as an independent reader; and pictures
# it refuses, by what it says and what it took.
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

# A JPEG whose start of frame lies behind two comments of 64 KB, past the first 64 KB, and claims
# 23170x23170 (537 MB of grey): refused by its header, before a decoder allocates the page.
convert -size 64x48 gradient:white-black -colorspace Gray -quality 90 grey.jpg
comment() { printf '\xFF\xFE\xFF\xFF'; head -c 65533 /dev/zero | tr '\0' x; }
{ head -c 2 grey.jpg; comment; comment; tail -c +3 grey.jpg; } >far.jpg
frame_at=$(LC_ALL=C grep -obUaP '\xFF\xC0' far.jpg | head -1 | cut -d: -f1)
printf '\x5A\x82\x5A\x82' | dd of=far.jpg bs=1 seek=$((frame_at + 5)) conv=notrunc status=none
# 16 bits a channel of CMYK, and 32-bit floating point: valid files wine's converter cannot turn
# into RGB.
convert -size 96x64 gradient:red-blue -colorspace CMYK -depth 16 cmyk.tif
convert -size 96x64 gradient:red-blue -depth 32 -define quantum:format=floating-point float.tif \
  2>/dev/null

# Per case: the name, the two pages, the one line expected on standard error.
refusals=(
  "a JPEG frame past 64 KB|far.jpg|far.jpg|far.jpg: a picture of 23170x23170 pixels; pages have sides of 1 to 8192 and at most 16M pixels"
  "a CMYK TIFF|old.png|cmyk.tif|cmyk.tif: cannot read the picture: a CMYK TIFF (16 bits a channel), which this system's imaging component cannot convert to RGB"
  "a floating-point TIFF|float.tif|new.png|float.tif: cannot read the picture: a floating-point TIFF (32 bits a channel), which this system's imaging component cannot convert to RGB"
)
# The host's peak memory reading a page of 96x64 is some 30 MB; a decoded 23170x23170 grey page
# alone is 537 MB.
most_kb=150000
for entry in "${refusals[@]}"; do
  IFS='|' read -r name old new expected <<<"$entry"
  rm -f refused.gif
  /usr/bin/time -f %M -o peak.txt wine "$host" "$old" "$new" --gif refused.gif >stdout.txt 2>stderr.txt
  rc=$?
  [ "$rc" -eq 1 ] || fail "$name" "expected exit code 1, got $rc"
  [ "$(cat stderr.txt)" = "PreviewHost: $expected" ] ||
    fail "$name" "expected 'PreviewHost: $expected', got: $(cat stderr.txt)"
  [ ! -s stdout.txt ] || fail "$name" "expected nothing on standard output, got: $(head -3 stdout.txt)"
  [ ! -e refused.gif ] || fail "$name" "expected no GIF"
  peak_kb=$(tail -1 peak.txt)
  [ "$peak_kb" -lt "$most_kb" ] 2>/dev/null ||
    fail "$name" "expected the host's peak memory under $most_kb KB, got $peak_kb KB"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all $((${#cases[@]} + ${#refusals[@]})) cases passed"
