#!/usr/bin/env bash
# The zip as a host author gets it, from scripts/package.sh in DIST:
#   package_test.sh contents DIST      its files, each named in README.txt, texts in CR LF
#   package_test.sh sample-host DIST   unpacked into an empty folder, the sample host built there
#                                      with HOST-GUIDE.txt's mingw-w64 line and run under wine
#                                      against the zip's module
# Exit code 77 (skipped) when DIST holds no package.
set -euo pipefail

mode=$1
dist=$(realpath -m "$2")
zip=$(find "$dist" -maxdepth 1 -name 'Dissolve-*.zip' 2>/dev/null | head -n 1)
if [ -z "$zip" ]; then
  echo "no package in $dist: run scripts/package.sh"
  exit 77
fi
name=$(basename "$zip" .zip)
version=${name#Dissolve-}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
cd "$work/$name"

check_contents() {
  local expected actual file bad
  expected=$(printf "$name/%s\\n" Dissolve.tns HOST-GUIDE.txt LICENSE PreviewHost.exe README.txt \
    dissolve_plugin.h sample_host.c | LC_ALL=C sort)
  actual=$(unzip -Z1 "$zip" | LC_ALL=C sort)
  [ "$actual" = "$expected" ] ||
    fail "expected the files:"$'\n'"$expected"$'\n'"got:"$'\n'"$actual"

  for file in $actual; do
    file=${file#"$name/"}
    grep -qF "$file" README.txt || fail "README.txt does not name $file"
    case $file in *.tns | *.exe) continue ;; esac
    # Every line ends in CR LF: no line without its CR, none with two, none after the last LF.
    bad=$(grep -n -v -m 1 $'\r$' "$file" | cut -d: -f1 || true)
    [ -z "$bad" ] || fail "$file: line $bad does not end in CR LF"
    bad=$(grep -n -m 1 $'\r\r' "$file" | cut -d: -f1 || true)
    [ -z "$bad" ] || fail "$file: line $bad holds CR CR"
    [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "$file: the last line has no CR LF"
  done
}

check_sample_host() {
  local build output status line
  [ -f HOST-GUIDE.txt ] || { fail "the zip holds no HOST-GUIDE.txt"; return; }
  build=$(tr -d '\r' <HOST-GUIDE.txt | sed -n 's/^ *\(i686-w64-mingw32-gcc .*\)$/\1/p' | head -n 1)
  [ -n "$build" ] || { fail "HOST-GUIDE.txt has no i686-w64-mingw32-gcc line"; return; }
  echo "\$ $build"
  bash -c "$build" || { fail "the guide's build line failed"; return; }

  echo "\$ wine sample_host.exe --auto"
  status=0
  output=$(wine sample_host.exe --auto 2>&1 | tr -d '\r') || status=$?
  echo "$output"
  [ "$status" -eq 0 ] || fail "expected exit code 0, got $status"
  # The texts, the transition checked by the sample, the dialog driven by its timer.
  for line in "name: Dissolve" "version: $version" "author: Dissolve Transition Plugin" \
    "help: true" "transition: 288x224 at (16,8), settings 7,1: the new page inside, the old outside" \
    "settings: 7,1 -> 20,1"; do
    grep -qxF "$line" <<<"$output" || fail "expected the line \"$line\""
  done
}

case $mode in
  contents) check_contents ;;
  sample-host) check_sample_host ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "passed: $mode of $name.zip"
