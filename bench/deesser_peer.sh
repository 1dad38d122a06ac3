#!/bin/sh
# The de-esser beside LSP's stereo compressor set up as a de-esser (its sidechain high-passed at
# 5.5 kHz, ratio 4), through Debian's lv2file, on the same 60 s of a sung tone with sibilant bursts
# at 48 kHz. Each side's own cost is its wall time with the effect on minus the same run with it
# off (ours: the whole processor's command line with only the de-esser switched; LSP: lv2file with
# the plug-in's own switch), best of RUNS (3) each. Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
plugin=http://lsp-plug.in/plugins/lv2/compressor_stereo
for tool in sox lv2file; do
    command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool (apt-get install sox lv2file lsp-plugins-lv2)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 60 sawtooth 196 lowpass 3000 vol 0.3
sox -n -r 48000 -c 2 -b 16 "$work/ess.wav" synth 60 whitenoise sinc 6000-8000 tremolo 0.7 100 vol 0.4
sox -m "$work/tone.wav" "$work/ess.wav" "$work/phrase.wav"

. ./bench/peer_timing.sh

ours() {
    "$program" --cli render --in "$work/phrase.wav" --out "$work/ours.wav" --tail 0 \
        --set limiterEnabled=off --set deessEnabled="$1"
}
lsp() {
    lv2file --ignore-clipping -b 512 -i "$work/phrase.wav" -o "$work/lsp.wav" -p enabled:"$1" \
        -p shpm:2 -p shpf:5500 -p cr:4 -p al:0.1 -p at:0.5 -p rt:60 "$plugin"
}

ours_on=$(best_time ours on)
ours_off=$(best_time ours off)
lsp_on=$(best_time lsp 1)
lsp_off=$(best_time lsp 0)
echo "60 s stereo 48 kHz, wall time best of $runs: ours on $ours_on s, off $ours_off s;" \
    "LSP on $lsp_on s, off $lsp_off s"
awk -v a="$ours_on" -v b="$ours_off" -v c="$lsp_on" -v d="$lsp_off" 'BEGIN {
    o = a - b; l = c - d; if (o < 0.01) o = 0.01; if (l < 0.01) l = 0.01;
    printf "  own cost: ours %.2f s, LSP %.2f s, ratio ours/LSP %.2f\n", o, l, o / l }'
