#!/bin/sh
# The reverb beside a Debian LV2 reverb: the Calf reverb (package calf-plugins) at its defaults,
# run by lv2file over 120 s of stereo noise at 48 kHz in 512-sample blocks. The time of the same run
# through Calf's stereo tools at their defaults is taken off as the cost of lv2file's reading and
# writing. Our reverb and JUCE's are timed by the benchmark binary for one 512-sample block; the
# script prints the time per block of each and the ratios. Installs calf-plugins and lv2file with
# apt when they are missing. Build first.
set -e
cd "$(dirname "$0")/.."
bench=./build/bench/tormivex2_bench
peer=http://calf.sourceforge.net/plugins/Reverb
baseline=http://calf.sourceforge.net/plugins/StereoTools

if ! command -v lv2file >/dev/null 2>&1 || ! lv2ls | grep -qx "$peer" || ! lv2ls | grep -qx "$baseline"; then
    apt-get install -y lv2file calf-plugins >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/noise_wav.sh
seconds=120
noise_wav "$work/in.wav" "$seconds"

best_time() { # best wall time of RUNS runs (3) of lv2file with the given arguments
    best=""
    i=0
    while [ "$i" -lt "${RUNS:-3}" ]; do
        rm -f "$work/out.wav"
        /usr/bin/time -f "%e" -o "$work/time" lv2file -b 512 --ignore-clipping -i "$work/in.wav" \
            -o "$work/out.wav" "$@" >/dev/null 2>&1
        best=$(awk -v a="$best" -v b="$(cat "$work/time")" 'BEGIN { print (a == "" || b < a) ? b : a }')
        i=$((i + 1))
    done
    echo "$best"
}

peer_time=$(best_time "$peer")
io_time=$(best_time "$baseline")

"$bench" --benchmark_filter='^(ReverbDefault|JuceReverb)$' --benchmark_format=csv 2>/dev/null > "$work/ours.csv"
ours=$(awk -F, '$1 ~ /"ReverbDefault"/ { print $4 }' "$work/ours.csv")
juce=$(awk -F, '$1 ~ /"JuceReverb"/ { print $4 }' "$work/ours.csv")

awk -v peer="$peer_time" -v io="$io_time" -v ours="$ours" -v juce="$juce" -v s="$seconds" 'BEGIN {
    blocks = s * 48000 / 512
    peer_ns = (peer - io) * 1e9 / blocks
    if (peer_ns < 1) peer_ns = 1
    printf "Calf reverb (lv2file): %.0f ns per block (%.2f s run, %.2f s of it reading and writing)\n", peer_ns, peer, io
    printf "our reverb: %.0f ns per block, JUCE reverb: %.0f ns per block\n", ours, juce
    printf "ratio ours / Calf reverb: %.2f, ours / JUCE reverb: %.2f\n", ours / peer_ns, ours / juce
}'
