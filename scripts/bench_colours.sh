#!/usr/bin/env bash
# The preview host's GIF against ImageMagick's GIF of each page alone, on two 1280x720 pictures
# of its own (smooth gradients; fine stripes and lines): the PSNR after a 2 px blur of both, which
# counts banding and not a dither's grain, of the GIF's first frame (the old page) and its last
# (the new page) against the picture, and at --gif-width 640 against ImageMagick's resize of it.
# Run by scripts/bench.sh colours inside its wine environment. Usage: bench_colours.sh BIN WORK
# [OTHER_BIN]
set -euo pipefail
bin=$1
work=$2
other=${3:-}
cd "$work"

# Smooth gradients: a slide background, deep blue to orange on a slant, a soft glow above the
# middle and a vignette.
convert -size 1600x1600 gradient:'#1e3c72'-'#f7971e' -distort SRT 35 -gravity center \
  -crop 1280x720+0+0 +repage \
  \( -size 1280x720 radial-gradient:'#a0f0ff'-'#000000' \) -compose screen -composite \
  \( -size 1280x720 radial-gradient:'#ffffff'-'#303030' \) -compose multiply -composite \
  -depth 8 -type TrueColor gradients.png
# Fine detail over a colour ramp: one-pixel stripes, then two-pixel ones, a checkerboard of
# 2-pixel squares, and thin diagonal lines.
stripes=$(for x in $(seq 0 2 639); do printf 'line %d,0 %d,239 ' "$x" "$x"; done)
pairs=$(for x in $(seq 640 3 1279); do printf 'rectangle %d,0 %d,239 ' "$x" $((x + 1)); done)
diagonals=$(for x in $(seq -240 6 1279); do printf 'line %d,0 %d,239 ' "$x" $((x + 240)); done)
convert -size 1280x720 gradient:'#203060'-'#e0a040' \
  \( -size 1280x240 xc:none -fill '#f0f0f0' -draw "$stripes" -fill '#c03030' -draw "$pairs" \) \
  -geometry +0+0 -compose over -composite \
  \( -size 1280x240 pattern:checkerboard -scale 25% -scale 400% -crop 1280x240+0+0 \) \
  -geometry +0+240 -compose multiply -composite \
  \( -size 1280x240 xc:none -stroke '#1a1a1a' -strokewidth 1 -draw "$diagonals" \) \
  -geometry +0+480 -compose over -composite \
  -depth 8 -type TrueColor detail.png
for page in gradients detail; do
  convert "$page.png" "magick_$page.gif"
  convert "$page.png" -resize 640 -depth 8 "resized_$page.png"
  convert "$page.png" -resize 640 "magick640_$page.gif"
done

# psnr REFERENCE SHOWN: after a 2 px blur of both (the first frame of a GIF).
psnr() {
  convert "$1[0]" -blur 0x2 a.png
  convert "$2[0]" -blur 0x2 b.png
  compare -metric PSNR a.png b.png null: 2>&1 || true
}

builds=("$bin|this")
[ -n "$other" ] && builds+=("$other|other")
printf '%-6s %-6s %-5s %-10s %8s %12s\n' build width page picture host ImageMagick
for build in "${builds[@]}"; do
  for width in full 640; do
    options=(--fps 2)
    [ "$width" = full ] || options+=(--gif-width 640)
    for pair in "gradients detail" "detail gradients"; do
      read -r old new <<<"$pair"
      (cd "${build%|*}" && wine PreviewHost.exe "$(winepath -w "$work/$old.png")" \
        "$(winepath -w "$work/$new.png")" "${options[@]}" --gif "$(winepath -w "$work/out.gif")" \
        >/dev/null 2>&1)
      rm -f frame-*.png
      # Two samples a second keep the frames few enough for ImageMagick to put together.
      convert out.gif -coalesce frame-%d.png
      last=$(ls frame-*.png | sort -t- -k2 -n | tail -1)
      for role in "old|$old|frame-0.png" "new|$new|$last"; do
        IFS='|' read -r what page shown <<<"$role"
        if [ "$width" = full ]; then
          reference=$page.png magick=magick_$page.gif
        else
          reference=resized_$page.png magick=magick640_$page.gif
        fi
        printf '%-6s %-6s %-5s %-10s %8s %12s\n' "${build#*|}" "$width" "$what" "$page" \
          "$(psnr "$reference" "$shown")" "$(psnr "$reference" "$magick")"
      done
    done
  done
done
