#!/usr/bin/env bash
# Takes docs/settings-dialog.png: the real settings dialog of the built module on the test
# display. Usage: tests/windows/screenshot_settings_dialog.sh [BUILD_DIR], the windows-tests
# preset's build tree (default build/windows-tests).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(realpath -m "${1:-build/windows-tests}")
out=docs/settings-dialog.png

source scripts/wine_env.sh
# A prefix of its own, so that the fonts added below stay out of the tests' prefix.
start_wine_env "$build_dir/screenshot"
trap stop_wine_env EXIT

# This wine does not load its own fonts from fonts-wine's folder; from the prefix it does. Marlett
# draws the caption's close box, MS Sans Serif is the dialog's font.
for font in marlett.ttf sserife.fon; do
  cp /usr/share/wine/fonts/$font "$WINEPREFIX/drive_c/windows/Fonts/"
done

# Unmanaged, wine draws the caption and frame itself; there is no window manager to do it.
wine reg add 'HKCU\Software\Wine\AppDefaults\settings_dialog_show.exe\X11 Driver' \
  /v Managed /d N /f >/dev/null 2>&1
(cd "$build_dir/bin" && wine settings_dialog_show.exe 8000 >/dev/null) &
show_pid=$!

# The dialog's X window, once it is mapped.
window=
for _ in $(seq 1 100); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Dissolve Effect Properties"/ {print $1; exit}')
  if [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
    break
  fi
  window=
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "the dialog did not appear" >&2
  exit 1
fi
sleep 1 # let it paint
/usr/bin/import -window "$window" "$out"
wait "$show_pid"
echo "$out: $(/usr/bin/identify -format '%wx%h' "$out")"
