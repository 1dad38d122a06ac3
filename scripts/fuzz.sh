#!/bin/sh
# Builds the state-blob fuzzer with clang-14 in build-fuzz/ and runs it for a fixed time.
# Usage: sh scripts/fuzz.sh [SECONDS] (default 300). Never part of CI.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-300}"
binary="$(sh scripts/fuzz-build.sh tormivex2_state_fuzz)"
corpus=build-fuzz/state-corpus
python3 fuzz/make_seeds.py "$corpus"
mkdir -p build-fuzz/state-crashes
"$binary" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -dict=fuzz/state.dict -artifact_prefix=build-fuzz/state-crashes/ -print_final_stats=1 "$corpus"
