#!/bin/sh
# Builds the tests with ThreadSanitizer in build-tsan/ and runs the tests whose code runs on more
# than one thread: the folders core, state, modulation, test_audio and support, and the loader,
# looper, block-driver, host-request, snapshot-switch and global-modulation suites.
# Usage: sh scripts/test-tsan.sh [GTEST_FILTER] (replaces the suites; the folders always run).
set -e
cd "$(dirname "$0")/.."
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
run() {
    name="$1"
    shift
    if xvfb-run -a build-tsan/tests/tormivex2_tests "$@" >"build-tsan/logs/$name.log" 2>&1 &&
        ! grep -q "WARNING: ThreadSanitizer" "build-tsan/logs/$name.log"; then
        echo "tsan $name: passed"
    else
        status=1
        echo "tsan $name: FAILED (build-tsan/logs/$name.log)"
        grep -E "WARNING: ThreadSanitizer|\[  FAILED  \]" "build-tsan/logs/$name.log" | sort | uniq -c | head -n 20
    fi
}
run folders --test-folders=core,state,modulation,test_audio,support
run suites --gtest_filter="$suites"
exit "$status"
