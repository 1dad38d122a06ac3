#!/bin/sh
# Builds the processor's host-state fuzzer (the whole library under ASan and UBSan) with clang-14
# in build-fuzz/, seeds its corpus with real states and runs it for a fixed time.
# Usage: sh scripts/fuzz-state.sh [SECONDS] (default 600); FUZZ_WORKERS=N runs N processes
# (default 1). Never part of CI.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-600}"
binary="$(sh scripts/fuzz-build.sh tormivex2_processor_state_fuzz)"
corpus=build-fuzz/processor-state-corpus
mkdir -p "$corpus" build-fuzz/processor-state-crashes
"$binary" --write-seeds="$corpus"
"$binary" -fork="${FUZZ_WORKERS:-1}" -max_total_time="$seconds" -max_len=400000 -rss_limit_mb=4096 -timeout=20 \
    -dict=fuzz/processor-state.dict -artifact_prefix=build-fuzz/processor-state-crashes/ \
    -print_final_stats=1 "$corpus"
