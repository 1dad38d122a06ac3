#!/bin/sh
# Render speed beside its peers, every figure in one run. 60 s of stereo noise at 48 kHz goes
# through each command RUNS times (5), the commands taking turns; each figure is the median wall
# time of a whole process (start, reading the input, writing the output).
#   - the default render's real-time factor (audio seconds per second of wall time), beside a plain
#     sox copy (the floor) and x42's dpl limiter through lv2file;
#   - the noise gate with every band of its denoiser below its limit (threshold 48 dB), beside LSP's
#     stereo gate through ffmpeg's lv2 filter (lv2apply runs a plugin one frame at a time, which is
#     not a fair peer); also each effect's own cost: our gate render minus our default render,
#     against ffmpeg with the gate minus a plain ffmpeg copy;
#   - the limiter: our default render (its limiter on, at rest: the noise stays below its -1 dB
#     threshold) against dpl through lv2file (also -1 dB) as a whole, and its own cost (default
#     render minus the render with the limiter off) against dpl's (ffmpeg with dpl minus a plain
#     ffmpeg copy); then both limiting at -12 dB;
#   - then bench/startup_speed.py: the start-up and the parameter reader.
# Installs the peers with apt when they are missing. Build first (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpl="http://gareus.org/oss/lv2/dpl#stereo"
lspGate="http://lsp-plug.in/plugins/lv2/gate_stereo"
missing=""
command -v sox >/dev/null 2>&1 || missing="$missing sox"
command -v lv2file >/dev/null 2>&1 || missing="$missing lv2file"
command -v ffmpeg >/dev/null 2>&1 || missing="$missing ffmpeg"
command -v lv2ls >/dev/null 2>&1 || missing="$missing lilv-utils"
dpkg -s x42-plugins >/dev/null 2>&1 || missing="$missing x42-plugins"
dpkg -s lsp-plugins-lv2 >/dev/null 2>&1 || missing="$missing lsp-plugins-lv2"
if [ -n "$missing" ]; then
    echo "installing:$missing"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get install -y $missing > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
fi

. bench/noise_wav.sh
noise_wav "$work/in.wav" 60

ours() { env -u DISPLAY "$program" --cli render --in "$work/in.wav" --tail 0 "$@" --out "$work/ours.wav"; }
ffmpeg_lv2() { ffmpeg -hide_banner -loglevel error -y -i "$work/in.wav" -af "lv2=p=$(echo "$1" | sed 's/:/\\\\:/g')$2" "$work/ff.wav"; }

# name|command; every command runs once per round.
cases="default|ours
limiter-off|ours --set limiterEnabled=off
limiting|ours --set limiterThreshold=-12
gate|ours --set denoiseEnabled=on --set denoiseFilterBandThreshold=48
sox-copy|sox $work/in.wav $work/sox.wav
dpl-lv2file|lv2file -i $work/in.wav -o $work/dpl.wav $dpl
dpl-limiting|lv2file -i $work/in.wav -o $work/dpl12.wav -p threshold:-12 $dpl
dpl-limiting-ffmpeg|ffmpeg_lv2 $dpl :c=threshold=-12
ffmpeg-copy|ffmpeg -hide_banner -loglevel error -y -i $work/in.wav $work/ffcopy.wav
dpl-ffmpeg|ffmpeg_lv2 $dpl
lsp-gate-ffmpeg|ffmpeg_lv2 $lspGate"

runs=${RUNS:-5}
round=0
while [ "$round" -lt "$runs" ]; do
    echo "$cases" | while IFS='|' read -r name command; do
        start=$(date +%s%N)
        if ! eval "$command" < /dev/null > /dev/null 2> "$work/err"; then
            echo "$name failed:" >&2
            cat "$work/err" >&2
            exit 1
        fi
        end=$(date +%s%N)
        echo "$(((end - start) / 1000)) " >> "$work/$name.times"
    done
    round=$((round + 1))
done

# Median wall time of a case, in seconds.
median() { tr ' ' '\n' < "$work/$1.times" | grep . | sort -n | awk '{ t[NR] = $1 } END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.4f", m / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
factor() { awk -v t="$1" 'BEGIN { printf "%.0f", 60 / t }'; }
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0.0001) d = 0.0001; printf "%.4f", d }'; }

default=$(median default); off=$(median limiter-off); gate=$(median gate)
limiting=$(median limiting); dplLimiting=$(median dpl-limiting); dplLimitingFf=$(median dpl-limiting-ffmpeg)
sox=$(median sox-copy); dplFile=$(median dpl-lv2file); ffcopy=$(median ffmpeg-copy)
dplFf=$(median dpl-ffmpeg); lsp=$(median lsp-gate-ffmpeg)
echo "60 s stereo 48 kHz, median of $runs interleaved runs, whole processes (s)"
echo "default render:   ${default} s, real-time factor $(factor "$default") (target 250);" \
    "sox copy ${sox} s ($(factor "$sox")x real time, ours $(ratio "$default" "$sox")x its time);" \
    "dpl through lv2file ${dplFile} s ($(factor "$dplFile")x real time)"
echo "limiter:          own cost $(diff_of "$default" "$off") s against dpl's $(diff_of "$dplFf" "$ffcopy") s" \
    "in ffmpeg: $(ratio "$(diff_of "$default" "$off")" "$(diff_of "$dplFf" "$ffcopy")") (target 1);" \
    "our whole default render / dpl alone through lv2file: $(ratio "$default" "$dplFile")"
echo "limiter limiting (threshold -12 dB in both): own cost $(diff_of "$limiting" "$off") s against dpl's" \
    "$(diff_of "$dplLimitingFf" "$ffcopy") s in ffmpeg: $(ratio "$(diff_of "$limiting" "$off")" "$(diff_of "$dplLimitingFf" "$ffcopy")")" \
    "(target 1); our whole chain ${limiting} s, dpl through lv2file ${dplLimiting} s: $(ratio "$limiting" "$dplLimiting")"
echo "noise gate, every band active: ${gate} s against LSP's gate through ffmpeg ${lsp} s:" \
    "$(ratio "$gate" "$lsp") (target 2); own cost $(diff_of "$gate" "$default") s against" \
    "$(diff_of "$lsp" "$ffcopy") s: $(ratio "$(diff_of "$gate" "$default")" "$(diff_of "$lsp" "$ffcopy")")"
# Start-up beside the program without a processor, and the parameter reader beside JUCE's smoother.
python3 bench/startup_speed.py
