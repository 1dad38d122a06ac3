#!/bin/sh
# The pitch shifter effect at +3 semitones, with each algorithm (Splice, Smooth, Peaks), on 60 s of
# stereo at 48 kHz beside SoundTouch's command line (Debian's soundstretch, -pitch=3) and Rubber
# Band's R2 engine (rubberband-cli -2 -p 3) on the same file. Prints the best wall time of RUNS runs (3) of each,
# including reading and writing the files, the ratios of ours to each peer, and each one's pitch
# accuracy on a shifted 440 Hz sine (the spectral peak against 523.25 Hz, in cents).
# Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
tool=./build/bench/tormivex2_pitch_tool
command -v rubberband >/dev/null 2>&1 || apt-get install -y rubberband-cli >/dev/null
command -v soundstretch >/dev/null 2>&1 || apt-get install -y soundstretch >/dev/null || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" music "$work/music.wav" 60 48000
"$tool" sine "$work/sine.wav" 10 48000 440
expected=523.2511306

. ./bench/peer_timing.sh

splice=$(best_time "$tool" effect "$work/music.wav" "$work/splice.wav" 3 0)
smooth=$(best_time "$tool" effect "$work/music.wav" "$work/smooth.wav" 3 1)
peaks=$(best_time "$tool" effect "$work/music.wav" "$work/peaks.wav" 3 2)
r2=$(best_time rubberband -q -2 -p 3 "$work/music.wav" "$work/r2.wav")
echo "60 s stereo 48 kHz, +3 semitones, wall time best of $runs:"
echo "  Splice $splice s, Smooth $smooth s, Peaks $peaks s, R2 $r2 s"
awk -v a="$splice" -v b="$smooth" -v c="$peaks" -v r="$r2" 'BEGIN {
    printf "  ratio Splice/R2 %.2f, Smooth/R2 %.2f, Peaks/R2 %.2f\n", a / r, b / r, c / r }'
if command -v soundstretch >/dev/null 2>&1; then
    st=$(best_time soundstretch "$work/music.wav" "$work/st.wav" -pitch=3)
    echo "  SoundTouch $st s"
    awk -v a="$splice" -v b="$smooth" -v c="$peaks" -v s="$st" 'BEGIN {
        printf "  ratio Splice/SoundTouch %.2f, Smooth/SoundTouch %.2f, Peaks/SoundTouch %.2f\n", a / s, b / s, c / s }'
fi

"$tool" effect "$work/sine.wav" "$work/splice_sine.wav" 3 0 > /dev/null
"$tool" effect "$work/sine.wav" "$work/smooth_sine.wav" 3 1 > /dev/null
"$tool" effect "$work/sine.wav" "$work/peaks_sine.wav" 3 2 > /dev/null
rubberband -q -2 -p 3 "$work/sine.wav" "$work/r2_sine.wav" 2> /dev/null
names="splice smooth peaks r2"
if command -v soundstretch >/dev/null 2>&1; then
    soundstretch "$work/sine.wav" "$work/st_sine.wav" -pitch=3 > /dev/null 2>&1
    names="$names st"
fi
echo "pitch of a 440 Hz sine at +3 semitones (expected 523.25 Hz):"
for name in $names; do
    printf "  %s: " "$name"
    "$tool" peak "$work/${name}_sine.wav" "$expected" 1
done
