#!/bin/sh
# The de-esser beside x42's stereo compressor (darc, Debian's x42-plugins: threshold -30 dB, ratio
# 0.5, attack 0.5 ms, release 60 ms) through Debian's lv2file, on the same 60 s of a sung tone with
# sibilant bursts at 48 kHz. (LSP's compressor, which has a sidechain high-pass, crashes in
# lv2file 0.95.) Each side's own cost is its wall time with the effect on minus the same run with
# it off (ours: the whole processor's command line with only the de-esser switched; x42: lv2file
# with the plug-in's own switch), best of RUNS (3) each. Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
plugin='http://gareus.org/oss/lv2/darc#stereo'
for tool in sox lv2file; do
    command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool (apt-get install sox lv2file x42-plugins)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 60 sawtooth 196 vol 0.3 lowpass 3000
sox -n -r 48000 -c 2 -b 16 "$work/ess.wav" synth 60 whitenoise sinc 6000-8000 tremolo 0.7 100 vol 0.4
sox -m "$work/tone.wav" "$work/ess.wav" "$work/phrase.wav"

. ./bench/peer_timing.sh

ours="$program --cli render --in $work/phrase.wav --out $work/ours.wav --tail 0 --set limiterEnabled=off"
peer="lv2file --ignore-clipping -b 512 -i $work/phrase.wav -o $work/peer.wav -p threshold:-30 -p Ratio:0.5"
peer="$peer -p attack:0.0005 -p release:0.06"
ours_on=$(best_time $ours --set deessEnabled=on)
ours_off=$(best_time $ours --set deessEnabled=off)
peer_on=$(best_time $peer -p enable:1 "$plugin")
peer_off=$(best_time $peer -p enable:0 "$plugin")
echo "60 s stereo 48 kHz, wall time best of $runs: ours on $ours_on s, off $ours_off s;" \
    "x42 darc on $peer_on s, off $peer_off s"
awk -v a="$ours_on" -v b="$ours_off" -v c="$peer_on" -v d="$peer_off" 'BEGIN {
    o = a - b; l = c - d; if (o < 0.01) o = 0.01; if (l < 0.01) l = 0.01;
    printf "  own cost: ours %.2f s, x42 darc %.2f s, ratio ours/darc %.2f\n", o, l, o / l }'
