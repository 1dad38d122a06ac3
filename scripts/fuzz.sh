#!/bin/sh
# Builds the state-blob fuzzer with clang-14 in build-fuzz/ and runs it for a fixed time.
# Usage: sh scripts/fuzz.sh [SECONDS] (default 300). Never part of CI.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-300}"
command -v clang++-14 >/dev/null 2>&1 || apt-get install -y clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTORMIVEX2_BUILD_TESTS=OFF -DTORMIVEX2_BUILD_BENCH=OFF -DTORMIVEX2_BUILD_FUZZ=ON
cmake --build build-fuzz --target tormivex2_state_fuzz --parallel "${TORMIVEX2_JOBS:-4}"
binary="$(find build-fuzz -name tormivex2_state_fuzz -type f -perm -u+x | head -n 1)"
corpus=build-fuzz/state-corpus
python3 fuzz/make_seeds.py "$corpus"
mkdir -p build-fuzz/state-crashes
"$binary" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -dict=fuzz/state.dict -artifact_prefix=build-fuzz/state-crashes/ -print_final_stats=1 "$corpus"
