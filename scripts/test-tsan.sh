#!/bin/sh
# Builds the tests with ThreadSanitizer in build-tsan/ and runs the tests whose code runs on more
# than one thread: the folders core, state, modulation, test_audio and support, and the loader,
# looper, block-driver, host-request, snapshot-switch and global-modulation suites.
# Usage: sh scripts/test-tsan.sh [GTEST_FILTER] (replaces the suites; the folders always run).
#        sh scripts/test-tsan.sh --all (every test, one process per folder under tests/, at most
#        TORMIVEX2_TSAN_PROCESSES at once, default 4; the crash handler's frame capture and death
#        test stay out: the sanitizer's frames and its own fault handler stand in their way).
set -e
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = "--all" ]; then
    all=1
    shift
fi
suites="${1:-Looper.*:AdvancedLooper*:IRLoaderTest.*:OctaveStretchProcessor.*:BlockDriver.*:HostRequests.*:SnapshotSwitch.*:GlobalModulationAcrossThreads.*}"
# The sanitizers make the compiler warn where plain builds do not; warnings are the plain build's job.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
CC=gcc CXX=g++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher \
    -DTORMIVEX2_TSAN=ON -DTORMIVEX2_BUILD_BENCH=OFF -DTORMIVEX2_WERROR=OFF
cmake --build build-tsan --target tormivex2_tests --parallel "${TORMIVEX2_JOBS:-4}"

# Tests that ask for more memory than there is expect a failure, not the sanitizer's abort.
export TSAN_OPTIONS="allocator_may_return_null=1:halt_on_error=0:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
mkdir -p build-tsan/logs
status=0
check() {
    name="$1"
    if [ "$2" -eq 0 ] && ! grep -q "WARNING: ThreadSanitizer" "build-tsan/logs/$name.log"; then
        echo "tsan $name: passed"
    else
        status=1
        echo "tsan $name: FAILED (build-tsan/logs/$name.log)"
        grep -E "WARNING: ThreadSanitizer|\[  FAILED  \]" "build-tsan/logs/$name.log" | sort | uniq -c | head -n 20
    fi
}
run() {
    name="$1"
    shift
    code=0
    xvfb-run -a build-tsan/tests/tormivex2_tests "$@" >"build-tsan/logs/$name.log" 2>&1 || code=$?
    check "$name" "$code"
}

if [ "$all" -eq 0 ]; then
    run folders --test-folders=core,state,modulation,test_audio,support
    run suites --gtest_filter="$suites"
    exit "$status"
fi

# One process per folder under tests/ (its subfolders with it); a folder whose own files hold no
# tests runs as its subfolders. The tests at the top of tests/ run as one more process.
crash="CrashHandler.*:CrashLogDeathTest.*"
chunks=""
for folder in $(cd tests && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | sort); do
    if ! cat "tests/$folder"/*.cpp 2>/dev/null | grep -q '^TEST' &&
        [ -n "$(find "tests/$folder" -mindepth 1 -maxdepth 1 -type d)" ]; then
        chunks="$chunks $(cd tests && find "$folder" -mindepth 1 -maxdepth 1 -type d | sort | tr '\n' ' ')"
    else
        chunks="$chunks $folder"
    fi
done
kept=""
for chunk in $chunks; do
    grep -rqs '^TEST' "tests/$chunk" && kept="$kept $chunk"
done
started=$(date +%s)
export crash
rm -f build-tsan/logs/all-*
# shellcheck disable=SC2016
printf '%s\n' top $kept | xargs -P "${TORMIVEX2_TSAN_PROCESSES:-4}" -I{} sh -c '
    name=all-$(echo "$1" | tr / -)
    folder="$1"
    [ "$folder" = top ] && folder=.
    set -- --test-folders="$folder" --gtest_filter="-$crash"
    code=0
    xvfb-run -a build-tsan/tests/tormivex2_tests "$@" >"build-tsan/logs/$name.log" 2>&1 || code=$?
    echo "$code" >"build-tsan/logs/$name.code"' sh {}
for log in build-tsan/logs/all-*.log; do
    name=$(basename "$log" .log)
    check "$name" "$(cat "build-tsan/logs/$name.code")"
done
echo "tsan --all: $(($(date +%s) - started)) s"
exit "$status"
