#!/bin/sh
# Builds the program and the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the tests of the given folders under tests/, one process per folder.
# Usage: sh scripts/test-asan.sh [FOLDER,FOLDER...|all] (default app,state,formula); "all" is the
# whole suite: every folder, and "." for the files of tests/ itself.
set -e
cd "$(dirname "$0")/.."
folders="${1:-app,state,formula}"
if [ "$folders" = all ]; then
    folders=.
    for dir in tests/*/; do
        if grep -rqsE '^TEST(_F|_P)? ' "$dir"; then folders="$folders,$(basename "$dir")"; fi
    done
fi
# The sanitizers make the compiler warn where plain builds do not; warnings are the plain build's job.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
CC=gcc CXX=g++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DTORMIVEX2_ASAN_UBSAN=ON -DTORMIVEX2_BUILD_BENCH=OFF -DTORMIVEX2_WERROR=OFF
cmake --build build-asan --target tormivex2_tests --parallel "${TORMIVEX2_JOBS:-4}"

# Tests that ask for more memory than there is expect a failure, not the sanitizer's abort.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=0:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$(pwd)/scripts/ubsan-suppressions.txt:${UBSAN_OPTIONS:-}"
status=0
pids=""
mkdir -p build-asan/logs
# The log of "." is top.log.
logOf() { if [ "$1" = . ]; then echo build-asan/logs/top.log; else echo "build-asan/logs/$1.log"; fi; }
# Each process looks for a free display from a number of its own: processes that start together
# would otherwise take the same one, and the first to end takes it from the others.
display=200
for folder in $(echo "$folders" | tr ',' ' '); do
    xvfb-run -a -n "$display" build-asan/tests/tormivex2_tests --test-folders="$folder" >"$(logOf "$folder")" 2>&1 &
    pids="$pids $!:$folder"
    display=$((display + 10))
done
for entry in $pids; do
    pid="${entry%%:*}"
    folder="${entry#*:}"
    log="$(logOf "$folder")"
    if wait "$pid"; then
        echo "asan $folder: passed"
    else
        status=1
        echo "asan $folder: FAILED ($log)"
        grep -E "ERROR: AddressSanitizer|runtime error:|\[  FAILED  \]" "$log" | head -n 20
    fi
done
exit "$status"
