#!/bin/sh
# The tuner's pitch detector beside a command-line YIN peer (aubio, Debian package aubio-tools) on
# the same synthetic set of sung-like tones: time per analysis frame and gross pitch error rate
# (an error above 20 % of the true pitch, or no pitch, on frames every 2048 samples of 4096).
# Build first (scripts/build.sh). Installs the peer when it is missing.
set -e
cd "$(dirname "$0")/.."
command -v aubio >/dev/null 2>&1 || { apt-get update && apt-get install -y --no-install-recommends aubio-tools; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench=./build/bench/tormivex2_bench
TORMIVEX2_TUNER_SET="$work" "$bench" --benchmark_filter='TunerPitchDetectorCall' --benchmark_format=csv \
    2>/dev/null > "$work/time.csv"
"$bench" --benchmark_filter='TunerGrossPitchErrors' --benchmark_format=csv 2>/dev/null > "$work/errors.csv"
ours_ns=$(awk -F, '/BM_TunerPitchDetectorCall/ { print $4 }' "$work/time.csv")
ours_gpe=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "gross_error_rate") c = i } /BM_TunerGrossPitchErrors/ { print $c }' "$work/errors.csv")

start=$(date +%s.%N)
: > "$work/peer.txt"
while read -r file base vib depth; do
    aubio pitch -m yin -B 4096 -H 2048 -r 48000 -u Hz -i "$work/$file" |
        awk -v b="$base" -v v="$vib" -v d="$depth" '{ t = $1 + 2048 / 48000; truth = b * 2 ^ (d / 1200 * sin(2 * 3.14159265358979 * v * t));
            e = ($2 <= 0 || ($2 - truth > 0.2 * truth) || (truth - $2 > 0.2 * truth)) ? 1 : 0; print e }' >> "$work/peer.txt"
done < "$work/truth.txt"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v ns="$ours_ns" -v g="$ours_gpe" '{ n++; err += $1 } END {
    per = (e - s) / n * 1e9;
    printf "ours: %.0f ns per 4096-sample frame, gross error rate %.4f\n", ns, g;
    printf "peer (aubio yin, whole process per file): %.0f ns per frame, gross error rate %.4f over %d frames\n", per, err / n, n;
    printf "time ratio ours/peer: %.3f\n", ns / per }' "$work/peer.txt"
