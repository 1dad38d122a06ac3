#!/bin/sh
# Pitch correction's default engine (Peaks) beside x42's fat1 pitch corrector, every figure in one
# run. 60 s of a sung-like stereo tone at 48 kHz (196 Hz, a 5 Hz vibrato of about a semitone, made
# by ffmpeg) goes through each command RUNS times (5), the commands taking turns; each figure is the
# median wall time of a whole process. The tone is the same on both channels (a mono voice, which the
# engine analyses once); a second input has a different vibrato on the right, which it analyses twice. The own cost of the correction is our render with it on
# minus our default render, against fat1's through ffmpeg's lv2 filter (one instance per channel)
# minus a plain ffmpeg copy. Installs the peers with apt when they are missing. Build first
# (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fat1="http\\\\://gareus.org/oss/lv2/fat1"
missing=""
command -v ffmpeg >/dev/null 2>&1 || missing="$missing ffmpeg"
dpkg -s x42-plugins >/dev/null 2>&1 || missing="$missing x42-plugins"
if [ -n "$missing" ]; then
    echo "installing:$missing"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get install -y $missing > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
fi

tone="0.4*sin(2*PI*196*t+0.3*sin(2*PI*5*t))"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=$tone|$tone:s=48000:d=60" -c:a pcm_s16le \
    "$work/in.wav"
other="0.4*sin(2*PI*196*t+0.3*sin(2*PI*4.3*t))"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "aevalsrc=$tone|$other:s=48000:d=60" -c:a pcm_s16le \
    "$work/in2.wav"

ours() { env -u DISPLAY "$program" --cli render --in "$work/in.wav" --tail 0 "$@" --out "$work/ours.wav"; }
ours2() { env -u DISPLAY "$program" --cli render --in "$work/in2.wav" --tail 0 "$@" --out "$work/ours.wav"; }
fat1_pair() {
    ffmpeg -hide_banner -loglevel error -y -i "$work/in.wav" -filter_complex \
        "[0:a]channelsplit=channel_layout=stereo[l][r];[l]lv2=p=$fat1[lo];[r]lv2=p=$fat1[ro];[lo][ro]amerge=inputs=2[o]" \
        -map "[o]" "$work/fat1.wav"
}

# name|command; every command runs once per round.
cases="default|ours
correction|ours --set atuneEnabled=on
default2|ours2
correction2|ours2 --set atuneEnabled=on
ffmpeg-copy|ffmpeg -hide_banner -loglevel error -y -i $work/in.wav $work/ffcopy.wav
fat1-ffmpeg|fat1_pair"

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
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0.0001) d = 0.0001; printf "%.4f", d }'; }

default=$(median default); correction=$(median correction)
default2=$(median default2); correction2=$(median correction2)
ffcopy=$(median ffmpeg-copy); fat1=$(median fat1-ffmpeg)
echo "60 s stereo 48 kHz tone, median of $runs interleaved runs, whole processes (s)"
echo "pitch correction (Peaks): ours ${correction} s (default render ${default} s), fat1 through ffmpeg" \
    "${fat1} s (plain copy ${ffcopy} s); own cost $(diff_of "$correction" "$default") s against" \
    "$(diff_of "$fat1" "$ffcopy") s: $(ratio "$(diff_of "$correction" "$default")" "$(diff_of "$fat1" "$ffcopy")")" \
    "(target 3)"
echo "the same with different channels: ours ${correction2} s (default render ${default2} s); own cost" \
    "$(diff_of "$correction2" "$default2") s: $(ratio "$(diff_of "$correction2" "$default2")" "$(diff_of "$fat1" "$ffcopy")")" \
    "(target 3)"
