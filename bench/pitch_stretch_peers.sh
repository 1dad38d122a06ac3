#!/bin/sh
# The octave stretch processor at +3 semitones on 60 s of stereo at 48 kHz beside Rubber Band's
# command line (Debian's rubberband-cli: the R3 engine with -3, R2 with -2) on the same file.
# Prints the best wall time of RUNS runs (3) of each, including reading and writing the files,
# the ratio of ours to each peer, and each one's pitch accuracy on a shifted 440 Hz sine (the
# spectral peak against 523.25 Hz, in cents). Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
tool=./build/bench/tormivex2_pitch_tool
if ! command -v rubberband >/dev/null 2>&1; then
    apt-get install -y rubberband-cli >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" music "$work/music.wav" 60 48000
"$tool" sine "$work/sine.wav" 10 48000 440
expected=523.2511306

. ./bench/peer_timing.sh

ours=$(best_time "$tool" shift "$work/music.wav" "$work/ours.wav" 3)
r3=$(best_time rubberband -q -3 -p 3 "$work/music.wav" "$work/r3.wav")
r2=$(best_time rubberband -q -2 -p 3 "$work/music.wav" "$work/r2.wav")
echo "60 s stereo 48 kHz, +3 semitones, wall time best of $runs:"
echo "  ours $ours s, R3 $r3 s, R2 $r2 s"
awk -v o="$ours" -v a="$r3" -v b="$r2" 'BEGIN { if (o < 0.01) o = 0.01;
    printf "  time ratio ours/R3 %.2f, ours/R2 %.2f\n", o / a, o / b }'

"$tool" shift "$work/sine.wav" "$work/ours_sine.wav" 3 > /dev/null
rubberband -q -3 -p 3 "$work/sine.wav" "$work/r3_sine.wav" 2> /dev/null
rubberband -q -2 -p 3 "$work/sine.wav" "$work/r2_sine.wav" 2> /dev/null
echo "pitch of a 440 Hz sine at +3 semitones (expected 523.25 Hz):"
for name in ours r3 r2; do
    printf "  %s: " "$name"
    "$tool" peak "$work/${name}_sine.wav" "$expected" 1
done
