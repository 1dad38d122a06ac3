#!/bin/sh
# Cross-builds the Windows x64 standalone program, VST3 bundle and Windows tests in build-win/ with
# MinGW-w64. Installs what is missing first (the toolchain, wine64, Debian's source lines for the
# codecs, what looks at the window) and cross-builds the codecs once per machine. A warning in our
# own code fails the build.
#   TORMIVEX2_WIN_PREFIX   where scripts/build-windows-deps.sh puts the codecs (/opt/tormivex2-mingw)
#   TORMIVEX2_WIN_TESTS    OFF to leave out the Windows tests (run by scripts/test-windows.sh)
set -e
cd "$(dirname "$0")/.."
prefix="${TORMIVEX2_WIN_PREFIX:-/opt/tormivex2-mingw}"
export DEBIAN_FRONTEND=noninteractive

# The codecs come from Debian's source packages: add source lines beside the binary ones.
if ! grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            > /etc/apt/sources.list.d/tormivex2-src.sources
    else
        grep "^deb " /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/tormivex2-src.list
    fi
    apt-get update
fi

# Pillow and xdotool look at the program's window (scripts/windows-gallery.py).
sh scripts/deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 dpkg-dev python3-pil xdotool

TORMIVEX2_WIN_PREFIX="$prefix" sh scripts/build-windows-deps.sh

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig"
export PKG_CONFIG_SYSROOT_DIR=""
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORMIVEX2_WERROR=ON $launcher \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DTORMIVEX2_WIN_PREFIX="$prefix" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DTORMIVEX2_BUILD_TESTS="${TORMIVEX2_WIN_TESTS:-ON}" -DTORMIVEX2_BUILD_BENCH=OFF
cmake --build build-win --parallel "${TORMIVEX2_JOBS:-$(nproc)}"
