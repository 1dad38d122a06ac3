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

# A minute of 16-bit stereo noise at 48 kHz: a WAV header, then random bytes limited to 0..63,
# so every sample lies between 0 and about half of full scale.
bytes=$((60 * 48000 * 4))
le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
{
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
    printf '\001\000\002\000'; le32 48000; le32 192000; printf '\004\000\020\000'
    printf 'data'; le32 "$bytes"
    head -c "$bytes" /dev/urandom | tr '\200-\377' '\000-\177' | tr '\100-\177' '\000-\077'
} > "$work/in.wav"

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
