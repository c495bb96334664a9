#!/usr/bin/env bash
# Builds the package twice from clean clones of the current commit, in two folders of different
# names and depths with differently named build trees, and compares the bytes of the module, the
# preview host, the zip, the debug file and the checksums. Names the first file that differs.
# The product is built first as the other scripts build it, without SOURCE_DATE_EPOCH, which
# binutils would otherwise take for the PE time stamps.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
root="$BUILD_ROOT/reproducible"
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain)" ]; then
  echo "check_reproducible: uncommitted changes are not part of the check; it builds $commit"
fi

rm -rf "$root"
# Source and build trees of both: inside the source, and beside it under another name.
source_one="$root/a/src"
build_one="$source_one/build"
source_two="$root/second-tree/dissolve-source"
build_two="$root/second-tree/out"

for source in "$source_one" "$source_two"; do
  git clone --quiet --no-checkout . "$source"
  git -C "$source" checkout --quiet --detach "$commit"
done
build_product() {
  (cd "$1" && env -u SOURCE_DATE_EPOCH cmake --preset windows -B "$2/windows" &&
    env -u SOURCE_DATE_EPOCH cmake --build "$2/windows" -j "$(nproc)" --target Dissolve PreviewHost)
}
build_and_package() {
  build_product "$1" "$2" && BUILD_ROOT="$2" bash "$1/scripts/package.sh"
}
# The two trees share nothing, so they are built at once.
build_and_package "$source_one" "$build_one" >"$root/one.log" 2>&1 &
one=$!
build_and_package "$source_two" "$build_two" >"$root/two.log" 2>&1 &
two=$!
status_one=0
wait "$one" || status_one=$?
status_two=0
wait "$two" || status_two=$?
[ "$status_one" -eq 0 ] || cat "$root/one.log"
[ "$status_two" -eq 0 ] || cat "$root/two.log"
[ "$status_one" -eq 0 ] && [ "$status_two" -eq 0 ] || exit 1

first=
for file in windows/bin/Dissolve.tns windows/bin/PreviewHost.exe dist/SHA256SUMS \
  dist/Dissolve.tns.debug $(cd "$build_one" && ls dist/*.zip); do
  if ! cmp "$build_one/$file" "$build_two/$file"; then
    echo "differs: $file"
    first=${first:-$file}
  fi
done

if [ -n "$first" ]; then
  echo "NOT reproducible: $first is the first file that differs (trees kept in $root)"
  exit 1
fi
rm -rf "$root"
echo "reproducible: two builds of $commit in two folders gave identical bytes"
