#!/bin/sh
# Cross-builds the Windows x64 standalone program and VST3 bundle in build-win/ with MinGW-w64.
#   TORMIVEX2_WIN_PREFIX   where scripts/build-windows-deps.sh put the codecs
#   TORMIVEX2_WIN_TESTS    ON to build the test suite too (run under wine64 by scripts/test-windows.sh)
set -e
cd "$(dirname "$0")/.."
prefix="${TORMIVEX2_WIN_PREFIX:-/work/.win-deps/prefix}"

missing=""
for pkg in g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 dpkg-dev; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing="$missing $pkg"
done
[ -n "$missing" ] && apt-get install -y --no-install-recommends $missing

TORMIVEX2_WIN_PREFIX="$prefix" sh scripts/build-windows-deps.sh

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig"
export PKG_CONFIG_SYSROOT_DIR=""
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release $launcher \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DTORMIVEX2_WIN_PREFIX="$prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DTORMIVEX2_BUILD_TESTS="${TORMIVEX2_WIN_TESTS:-OFF}" -DTORMIVEX2_BUILD_BENCH=OFF
cmake --build build-win --parallel "${TORMIVEX2_JOBS:-$(nproc)}"
