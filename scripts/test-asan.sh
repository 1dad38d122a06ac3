#!/bin/sh
# Builds the program and the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the tests of the given folders under tests/, one process per folder.
# Usage: sh scripts/test-asan.sh [FOLDER,FOLDER...] (default app,state,formula).
set -e
cd "$(dirname "$0")/.."
folders="${1:-app,state,formula}"
# The sanitizers make the compiler warn where plain builds do not; warnings are the plain build's job.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
CC=gcc CXX=g++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DTORMIVEX2_ASAN_UBSAN=ON -DTORMIVEX2_BUILD_BENCH=OFF -DTORMIVEX2_WERROR=OFF
cmake --build build-asan --target tormivex2_tests --parallel "${TORMIVEX2_JOBS:-4}"

# Tests that ask for more memory than there is expect a failure, not the sanitizer's abort.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
status=0
pids=""
mkdir -p build-asan/logs
for folder in $(echo "$folders" | tr ',' ' '); do
    xvfb-run -a build-asan/tests/tormivex2_tests --test-folders="$folder" \
        >"build-asan/logs/$folder.log" 2>&1 &
    pids="$pids $!:$folder"
done
for entry in $pids; do
    pid="${entry%%:*}"
    folder="${entry#*:}"
    if wait "$pid"; then
        echo "asan $folder: passed"
    else
        status=1
        echo "asan $folder: FAILED (build-asan/logs/$folder.log)"
        grep -E "ERROR: AddressSanitizer|runtime error:|\[  FAILED  \]" "build-asan/logs/$folder.log" | head -n 20
    fi
done
exit "$status"
