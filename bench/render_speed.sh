#!/bin/sh
# Render speed of the default sound: 60 s of stereo input at 48 kHz through the command line,
# timed with /usr/bin/time. Prints the wall time and the real-time factor (audio seconds per
# second of wall time; above 1 is faster than real time). Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A minute of stereo noise and tone as the input (no silence, so nothing is suspended).
python3 - "$work/in.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 48000, 60
random.seed(1)
frames = bytearray()
for n in range(rate * seconds):
    tone = 0.3 * math.sin(2 * math.pi * 220 * n / rate)
    left = tone + 0.1 * random.uniform(-1, 1)
    right = tone + 0.1 * random.uniform(-1, 1)
    frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(rate); out.writeframes(bytes(frames))
PY

runs=${RUNS:-3}
best=""
i=0
while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e" -o "$work/time" env -u DISPLAY "$program" --cli render --in "$work/in.wav" \
        --tail 0 --out "$work/out.wav" > /dev/null
    t=$(cat "$work/time")
    best=$(python3 -c "import sys; a='$best'; print(min(float(x) for x in (a or '$t', '$t')))")
    i=$((i + 1))
done
python3 -c "t=max($best, 0.01); print(f'render of 60 s stereo 48 kHz: {t:.2f} s wall (best of $runs), real-time factor {60/t:.1f}')"
