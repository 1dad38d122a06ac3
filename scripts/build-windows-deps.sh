#!/bin/sh
# Cross-builds the codecs JUCE links on Windows (zlib comes from libz-mingw-w64-dev), the loudness
# meter's libebur128 and googletest from Debian's source packages into a prefix outside the tree,
# once per machine. A prefix whose marker names this recipe is complete and is reused; anything
# else there is built again. Each source package comes in the newest version whose files the
# mirror serves (a security update's files may be missing where its index is not), and
# versions.txt in the prefix names what was built.
#   TORMIVEX2_WIN_PREFIX   install prefix (default /opt/tormivex2-mingw)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${TORMIVEX2_WIN_PREFIX:-/opt/tormivex2-mingw}"
jobs="${TORMIVEX2_JOBS:-$(nproc)}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
packages="libpng1.6 libjpeg-turbo libogg libvorbis flac libebur128 googletest"
recipe="$packages; recipe 4"

complete() { [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$recipe" ]; }
report() { echo "Windows codecs in $prefix: $(cat "$prefix/versions.txt" 2>/dev/null | tr '\n' ' ')"; }
if complete; then report; exit 0; fi

# One build at a time per prefix; a second caller waits and then finds it complete.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if complete; then report; exit 0; fi

rm -rf "$prefix"
work="$prefix.build"
rm -rf "$work"
mkdir -p "$prefix" "$work"
cd "$work"

versions() { # <source package> -> its versions in the source indexes, newest first
    sorted=""
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u); do
        placed="" rest=""
        for w in $sorted; do
            if [ -z "$placed" ] && dpkg --compare-versions "$v" gt "$w"; then
                rest="$rest $v"
                placed=1
            fi
            rest="$rest $w"
        done
        [ -n "$placed" ] || rest="$rest $v"
        sorted="$rest"
    done
    echo $sorted
}

refreshed=""
refresh() { # The source indexes may be missing or stale on a machine that never fetched them.
    [ -z "$refreshed" ] || return 1
    refreshed=1
    echo "updating the package indexes" >&2
    apt-get update >/dev/null
}

fetch() { # <source package>: downloads the newest version the mirror serves into $work/<package>
    while :; do
        tried=""
        for v in $(versions "$1"); do
            rm -rf "$work/$1"
            mkdir -p "$work/$1"
            if (cd "$work/$1" && apt-get source --download-only "$1=$v") > "$work/$1.log" 2>&1; then
                [ -z "$tried" ] || echo "$1: took $v, as the mirror does not serve the files of$tried" >&2
                echo "$1 $v" >> "$prefix/versions.txt"
                dpkg-source --no-check -x "$(ls "$work/$1"/*.dsc | head -n 1)" "$work/$1/src" >/dev/null
                return 0
            fi
            tried="$tried $v"
        done
        refresh || break
    done
    if [ -z "$tried" ]; then
        echo "no source package $1 in the indexes: are there deb-src lines in /etc/apt?" >&2
    else
        echo "cannot download any version of the source package $1 (tried$tried):" >&2
        tail -n 5 "$work/$1.log" >&2
    fi
    exit 1
}

for p in $packages; do
    fetch "$p"
done

cmake_build() { # <source dir> <extra args...>
    src="$1"; shift
    cmake -S "$src" -B "$src/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTORMIVEX2_WIN_PREFIX="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >/dev/null
    cmake --build "$src/build-win" --parallel "$jobs" >/dev/null
    cmake --install "$src/build-win" >/dev/null
}

cmake_build "$work/libogg/src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$work/libvorbis/src" -DOGG_ROOT="$prefix"
cmake_build "$work/flac/src" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF
cmake_build "$work/libpng1.6/src" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT=/usr/x86_64-w64-mingw32
cmake_build "$work/libjpeg-turbo/src" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=ON
# JUCE's JPEG loader includes the library's internal declarations, as Debian's package installs them.
cp "$work/libjpeg-turbo/src/jpegint.h" "$prefix/include/"
# JUCE includes the JPEG headers inside its own namespace after windows.h: "boolean" must be declared
# there too (the same type as the one of rpcndr.h).
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"

# Static libraries: their dependencies and the static FLAC interface go into the link of every user.
sed -i 's|^Requires.private:|Requires:|' "$prefix/lib/pkgconfig/vorbisfile.pc" "$prefix/lib/pkgconfig/vorbisenc.pc" \
    "$prefix/lib/pkgconfig/libpng16.pc" "$prefix/lib/pkgconfig/vorbis.pc"
sed -i 's|^Cflags: -I${includedir}$|Cflags: -I${includedir} -DFLAC__NO_DLL|' "$prefix/lib/pkgconfig/flac.pc"

# The visualiser's loudness meter; without sys/queue.h it uses its own copy.
cmake_build "$work/libebur128/src" -DBUILD_STATIC_LIBS=ON

# The test framework of the Windows tests.
cmake_build "$work/googletest/src" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

cd /
rm -rf "$work"
echo "$recipe" > "$prefix/.complete"
report
