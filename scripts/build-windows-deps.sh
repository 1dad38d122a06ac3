#!/bin/sh
# Cross-builds the codecs JUCE links on Windows (zlib comes from libz-mingw-w64-dev) from Debian's
# source packages into a prefix outside the tree, once per machine.
#   TORMIVEX2_WIN_PREFIX   install prefix (default /work/.win-deps/prefix)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${TORMIVEX2_WIN_PREFIX:-/work/.win-deps/prefix}"
work="$(dirname "$prefix")/src"
jobs="${TORMIVEX2_JOBS:-4}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

[ -f "$prefix/.complete" ] && exit 0
mkdir -p "$prefix" "$work"
cd "$work"

for pkg in libpng1.6 libjpeg-turbo libogg libvorbis flac googletest; do
    ls "$pkg"_*.dsc >/dev/null 2>&1 || ls "${pkg%1.6}"*_*.dsc >/dev/null 2>&1 || apt-get source --download-only "$pkg"
done

unpack() { # <pattern> -> directory
    dir=$(ls -d "$1"-*/ 2>/dev/null | head -n 1)
    if [ -z "$dir" ]; then
        dpkg-source --no-check -x "$(ls "$2"_*.dsc | head -n 1)" >/dev/null
        dir=$(ls -d "$1"-*/ | head -n 1)
    fi
    echo "$work/${dir%/}"
}

cmake_build() { # <source dir> <extra args...>
    src="$1"; shift
    cmake -S "$src" -B "$src/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTORMIVEX2_WIN_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@"
    cmake --build "$src/build-win" --parallel "$jobs"
    cmake --install "$src/build-win"
}

cmake_build "$(unpack libogg libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$(unpack libvorbis libvorbis)" -DOGG_ROOT="$prefix"
cmake_build "$(unpack flac flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
cmake_build "$(unpack libpng1.6 libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT=/usr/x86_64-w64-mingw32
cmake_build "$(unpack libjpeg-turbo libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=ON
# JUCE's JPEG loader includes the library's internal declarations, as Debian's package installs them.
cp "$(unpack libjpeg-turbo libjpeg-turbo)/jpegint.h" "$prefix/include/"
# JUCE includes the JPEG headers inside its own namespace after windows.h: "boolean" must be declared
# there too (the same type as the one of rpcndr.h).
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"

# Static libraries: their dependencies and the static FLAC interface go into the link of every user.
sed -i 's|^Requires.private:|Requires:|' "$prefix/lib/pkgconfig/vorbisfile.pc" "$prefix/lib/pkgconfig/vorbisenc.pc" \
    "$prefix/lib/pkgconfig/libpng16.pc" "$prefix/lib/pkgconfig/vorbis.pc"
sed -i 's|^Cflags: -I${includedir}$|Cflags: -I${includedir} -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"

# The test framework for the platform tests that run under wine64.
cmake_build "$(unpack googletest googletest)" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

touch "$prefix/.complete"
