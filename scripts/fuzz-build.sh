#!/bin/sh
# Builds one libFuzzer target with clang-14 in build-fuzz/ and prints the path of its binary.
# Usage: sh scripts/fuzz-build.sh TARGET. Used by fuzz.sh, fuzz-state.sh and fuzz-pictures.sh;
# never part of CI.
set -e
cd "$(dirname "$0")/.."
target="$1"
if ! command -v clang++-14 >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y clang-14 libclang-rt-14-dev >&2
fi
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# RelWithDebInfo keeps JUCE's -O3 (Release only) away from the sanitizer builds.
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DTORMIVEX2_BUILD_TESTS=OFF -DTORMIVEX2_BUILD_BENCH=OFF -DTORMIVEX2_BUILD_FUZZ=ON >&2
cmake --build build-fuzz --target "$target" --parallel "${TORMIVEX2_JOBS:-4}" >&2
find build-fuzz -name "$target" -type f -perm -u+x | head -n 1
