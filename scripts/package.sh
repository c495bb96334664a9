#!/usr/bin/env bash
# Builds the user's package: $BUILD_ROOT/dist/Dissolve-<version>.zip with the stripped module, the
# preview host, README.txt, LICENSE, and for host authors HOST-GUIDE.txt, the public header and
# the sample host's source; beside it the module's debug information (Dissolve.tns.debug, linked
# from the module), SHA256SUMS and the zip's tree. Equal commits give equal bytes: file times come
# from the commit (or SOURCE_DATE_EPOCH), names go in sorted order.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_ROOT=$(realpath -m "${BUILD_ROOT:-build}")
build="$BUILD_ROOT/windows"
dist="$BUILD_ROOT/dist"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target Dissolve PreviewHost

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $build" >&2; exit 1; }
name="Dissolve-$version"
# objcopy stamps PE files with SOURCE_DATE_EPOCH, or with the current time without it; 0 keeps
# the linker's stamp.
objcopy() { SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy "$@"; }

rm -rf "$dist"
# The zip's tree stays beside it, unpacked, for the tests.
stage="$dist/$name"
mkdir -p "$stage"

# The module without symbols or debug sections; its debug information in a file of its own that
# the module names, with that file's CRC, in .gnu_debuglink.
objcopy --only-keep-debug "$build/bin/Dissolve.tns" "$dist/Dissolve.tns.debug"
objcopy --strip-all "$build/bin/Dissolve.tns" "$stage/Dissolve.tns"
(cd "$dist" && objcopy --add-gnu-debuglink=Dissolve.tns.debug "$stage/Dissolve.tns")
objcopy --strip-all "$build/bin/PreviewHost.exe" "$stage/PreviewHost.exe"
# Texts with CR LF, for the editors of the system the package is for.
crlf() { sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$1" >"$stage/$2"; }
crlf docs/package_readme.txt README.txt
crlf docs/host_guide.txt HOST-GUIDE.txt
crlf include/dissolve_plugin.h dissolve_plugin.h
crlf sample_host/sample_host.c sample_host.c
crlf LICENSE LICENSE

# Fixed modes and times; the zip's DOS times are local times, hence TZ=UTC; -X leaves out the
# owner and the extra time fields; -D stores no folder entries.
chmod 0644 "$stage"/*
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$dist" && find "$name" -type f | LC_ALL=C sort |
  TZ=UTC zip -q -X -D -9 "$dist/$name.zip" -@)

(cd "$dist" && sha256sum "$name.zip" Dissolve.tns.debug >SHA256SUMS)
echo "package: $dist/$name.zip ($(stat -c %s "$dist/$name.zip") bytes)"
cat "$dist/SHA256SUMS"
