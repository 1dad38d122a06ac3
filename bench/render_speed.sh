#!/bin/sh
# Render speed of the default sound: 60 s of stereo input at 48 kHz through the command line,
# timed with /usr/bin/time. Prints the best wall time of RUNS runs (3) and the real-time factor
# (audio seconds per second of wall time; above 1 is faster than real time). It includes the
# program's start, reading the input and writing the output. Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/noise_wav.sh
noise_wav "$work/in.wav" 60

runs=${RUNS:-3}
best=""
i=0
while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e" -o "$work/time" env -u DISPLAY "$program" --cli render --in "$work/in.wav" \
        --tail 0 --out "$work/out.wav" > "$work/report"
    best=$(awk -v a="$best" -v b="$(cat "$work/time")" 'BEGIN { print (a == "" || b < a) ? b : a }')
    i=$((i + 1))
done
cat "$work/report"
awk -v t="$best" -v n="$runs" 'BEGIN { if (t < 0.01) t = 0.01;
    printf "render of 60 s stereo 48 kHz: %.2f s wall (best of %d), real-time factor %.1f\n", t, n, 60 / t }'
