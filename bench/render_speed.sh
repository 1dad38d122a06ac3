#!/bin/sh
# Render speed of the default sound: 60 s of stereo input at 48 kHz through the command line,
# beside the peers of the same file where they are installed,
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
# The best wall time of RUNS runs of a command, in seconds.
best_of() {
    best=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f "%e" -o "$work/time" "$@" > "$work/report" 2>/dev/null
        best=$(awk -v a="$best" -v b="$(cat "$work/time")" 'BEGIN { print (a == "" || b < a) ? b : a }')
        i=$((i + 1))
    done
    echo "$best"
}
factor() { awk -v t="$1" 'BEGIN { if (t < 0.01) t = 0.01; printf "%.1f", 60 / t }'; }

ours=$(best_of env -u DISPLAY "$program" --cli render --in "$work/in.wav" --tail 0 --out "$work/out.wav")
cat "$work/report"
echo "render of 60 s stereo 48 kHz: $ours s wall (best of $runs), real-time factor $(factor "$ours")"

# Peers on the same file, when they are installed (Debian: sox, lv2file, x42-plugins, lsp-plugins-lv2).
if command -v sox >/dev/null 2>&1; then
    t=$(best_of sox "$work/in.wav" "$work/copy.wav")
    echo "floor, a plain sox copy: $t s, real-time factor $(factor "$t")"
fi
if command -v lv2file >/dev/null 2>&1; then
    t=$(best_of lv2file -i "$work/in.wav" -o "$work/dpl.wav" "http://gareus.org/oss/lv2/dpl#stereo")
    echo "peer look-ahead limiter (x42 dpl through lv2file): $t s, real-time factor $(factor "$t");" \
        "ours with the default sound (its limiter on) takes $(awk -v a="$ours" -v b="$t" 'BEGIN { printf "%.2f", a / b }')x its time"
    gate=$(best_of env -u DISPLAY "$program" --cli render --in "$work/in.wav" --tail 0 --set denoiseEnabled=on \
        --out "$work/gate.wav")
    if t=$(best_of lv2file -i "$work/in.wav" -o "$work/lspgate.wav" "http://lsp-plug.in/plugins/lv2/gate_stereo"); then
        echo "noise gate on: ours $gate s; peer gate (LSP through lv2file) $t s; ratio $(awk -v a="$gate" -v b="$t" 'BEGIN { printf "%.2f", a / b }')"
    else
        echo "noise gate on: ours $gate s; the peer gate does not run under lv2file here"
    fi
fi
# Start-up beside the program without a processor, and the parameter reader beside JUCE's smoother.
python3 bench/startup_speed.py
