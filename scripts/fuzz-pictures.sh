#!/bin/sh
# Builds the picture-decoder fuzzer with clang-14 in build-fuzz/, seeds its corpus with good PNG,
# JPEG and GIF pictures and runs it for a fixed time.
# Usage: sh scripts/fuzz-pictures.sh [SECONDS] (default 300); FUZZ_WORKERS=N runs N processes
# (default 1). Never part of CI.
set -e
cd "$(dirname "$0")/.."
seconds="${1:-300}"
binary="$(sh scripts/fuzz-build.sh tormivex2_picture_fuzz)"
corpus=build-fuzz/picture-corpus
mkdir -p "$corpus" build-fuzz/picture-crashes
"$binary" --write-seeds="$corpus"
# No single allocation may pass the picture bound (265 MB) by much, nor the whole run a few times it.
"$binary" -fork="${FUZZ_WORKERS:-1}" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1536 \
    -malloc_limit_mb=300 -timeout=30 -dict=fuzz/picture.dict -artifact_prefix=build-fuzz/picture-crashes/ \
    -print_final_stats=1 "$corpus"
