#!/bin/sh
# Cross-builds the codecs JUCE links on Windows (zlib comes from libz-mingw-w64-dev), the loudness
# meter's libebur128 and googletest from Debian's source packages into a prefix outside the tree,
# once per machine. A prefix whose marker names this recipe is complete and is reused; anything
# else there is built again.
#   TORMIVEX2_WIN_PREFIX   install prefix (default /opt/tormivex2-mingw)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${TORMIVEX2_WIN_PREFIX:-/opt/tormivex2-mingw}"
jobs="${TORMIVEX2_JOBS:-$(nproc)}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
recipe="libpng1.6 libjpeg-turbo libogg libvorbis flac libebur128 googletest; recipe 3"

complete() { [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$recipe" ]; }
complete && exit 0

# One build at a time per prefix; a second caller waits and then finds it complete.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
complete && exit 0

rm -rf "$prefix"
work="$prefix.build"
rm -rf "$work"
mkdir -p "$prefix" "$work"
cd "$work"

# The source indexes may be missing or stale on a machine that never fetched them.
packages="libpng1.6 libjpeg-turbo libogg libvorbis flac libebur128 googletest"
apt-get source --download-only $packages >/dev/null 2>&1 || {
    apt-get update >/dev/null
    apt-get source --download-only $packages >/dev/null
}

unpack() { # <source package> -> directory
    dir=$(ls -d "$1"-*/ 2>/dev/null | head -n 1)
    if [ -z "$dir" ]; then
        dpkg-source --no-check -x "$(ls "$1"_*.dsc | head -n 1)" >/dev/null
        dir=$(ls -d "$1"-*/ | head -n 1)
    fi
    echo "$work/${dir%/}"
}

cmake_build() { # <source dir> <extra args...>
    src="$1"; shift
    cmake -S "$src" -B "$src/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTORMIVEX2_WIN_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
    cmake --build "$src/build-win" --parallel "$jobs" >/dev/null
    cmake --install "$src/build-win" >/dev/null
}

cmake_build "$(unpack libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$(unpack libvorbis)" -DOGG_ROOT="$prefix"
cmake_build "$(unpack flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
cmake_build "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT=/usr/x86_64-w64-mingw32
cmake_build "$(unpack libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=ON
# JUCE's JPEG loader includes the library's internal declarations, as Debian's package installs them.
cp "$(unpack libjpeg-turbo)/jpegint.h" "$prefix/include/"
# JUCE includes the JPEG headers inside its own namespace after windows.h: "boolean" must be declared
# there too (the same type as the one of rpcndr.h).
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"

# Static libraries: their dependencies and the static FLAC interface go into the link of every user.
sed -i 's|^Requires.private:|Requires:|' "$prefix/lib/pkgconfig/vorbisfile.pc" "$prefix/lib/pkgconfig/vorbisenc.pc" \
    "$prefix/lib/pkgconfig/libpng16.pc" "$prefix/lib/pkgconfig/vorbis.pc"
sed -i 's|^Cflags: -I${includedir}$|Cflags: -I${includedir} -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"

# The visualiser's loudness meter; without sys/queue.h it uses its own copy.
cmake_build "$(unpack libebur128)" -DBUILD_STATIC_LIBS=ON

# The test framework of the Windows tests.
cmake_build "$(unpack googletest)" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

cd /
rm -rf "$work"
echo "$recipe" > "$prefix/.complete"
