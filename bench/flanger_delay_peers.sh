#!/bin/sh
# The flanger and the delay beside Debian LV2 peers (package calf-plugins): Calf's Flanger and
# VintageDelay at their defaults, and ours at our defaults. Each side's own cost is CPU time (user
# + system; both run on one thread) of a run with the effect less a run without it:
#   - ours: the command line's render of SECONDS_OF_NOISE (120) s of stereo noise at 48 kHz with the
#     effect on, less the same render with every effect off (the limiter is the only one on by
#     default);
#   - the peer: ffmpeg on one thread making the same length of stereo noise in 512-sample frames
#     inside its filter graph and running it through its lv2 filter with the plug-in, less the same
#     graph with only the conversion to planar floats that the lv2 filter asks for. (lv2file is
#     not used: its reading and writing varies by more than the plug-ins cost, and the Calf
#     plug-ins keep working while switched off, so neither gives a steady baseline.)
# Every command runs once per round, the commands taking turns, over ROUNDS (5) rounds; each cost
# is the median over the rounds and each ratio the median of the rounds' ratios, with their range.
# Installs the peers with apt when missing. Build first.
set -e
cd "$(dirname "$0")/.."
program=${PROGRAM:-./build/tormivex2_artefacts/Release/Standalone/tormivex2}
flanger=http://calf.sourceforge.net/plugins/Flanger
delay=http://calf.sourceforge.net/plugins/VintageDelay

if ! command -v ffmpeg >/dev/null 2>&1 || ! command -v lv2ls >/dev/null 2>&1 ||
    ! lv2ls | grep -qx "$flanger" || ! lv2ls | grep -qx "$delay"; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get install -y ffmpeg lilv-utils calf-plugins >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/noise_wav.sh
seconds=${SECONDS_OF_NOISE:-120}
noise_wav "$work/in.wav" "$seconds"

# CPU seconds of one command, its output discarded.
cpu() {
    /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}
ours() { cpu env -u DISPLAY "$program" --cli render --in "$work/in.wav" --tail 0 --set limiterEnabled=off "$@" --out "$work/ours.wav"; }
noise="anoisesrc=d=$seconds:r=48000:a=0.5:seed=1:nb_samples=512[nl];anoisesrc=d=$seconds:r=48000:a=0.5:seed=2:nb_samples=512[nr];[nl][nr]join=inputs=2:channel_layout=stereo"
# peer FILTER: ffmpeg on one thread, the noise through FILTER into nothing.
peer() {
    cpu ffmpeg -v error -threads 1 -filter_threads 1 -filter_complex_threads 1 -filter_complex "$noise,$1" -f null -
}
lv2() { echo "lv2=p=$(echo "$1" | sed 's/:/\\\\\\\\:/g')"; }

rounds=${ROUNDS:-5}
round=0
: > "$work/rows"
while [ "$round" -lt "$rounds" ]; do
    off=$(ours)
    ourFlanger=$(ours --set flangerEnabled=on)
    peerOff=$(peer aformat=sample_fmts=fltp)
    peerFlanger=$(peer "$(lv2 "$flanger")")
    ourDelay=$(ours --set delayEnabled=on)
    peerDelay=$(peer "$(lv2 "$delay")")
    echo "$off $ourFlanger $peerOff $peerFlanger $ourDelay $peerOff $peerDelay" >> "$work/rows"
    round=$((round + 1))
done

awk -v s="$seconds" '
function median(a, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function floor1ms(x) { return x < 0.001 ? 0.001 : x }
{
    n++
    of[n] = $2 - $1; pf[n] = floor1ms($4 - $3); rf[n] = of[n] / pf[n]
    od[n] = $5 - $1; pd[n] = floor1ms($7 - $6); rd[n] = od[n] / pd[n]
    for (k = 1; k <= 7; k++) raw[k] = raw[k] " " $k
}
END {
    for (i = 1; i <= n; i++) { a[i] = rf[i]; lo = i == 1 || rf[i] < lo ? rf[i] : lo; hi = i == 1 || rf[i] > hi ? rf[i] : hi }
    flo = lo; fhi = hi; fr = median(a, n)
    for (i = 1; i <= n; i++) { a[i] = rd[i]; lo = i == 1 || rd[i] < lo ? rd[i] : lo; hi = i == 1 || rd[i] > hi ? rd[i] : hi }
    dlo = lo; dhi = hi; dr = median(a, n)
    for (i = 1; i <= n; i++) a[i] = of[i]; mof = median(a, n)
    for (i = 1; i <= n; i++) a[i] = pf[i]; mpf = median(a, n)
    for (i = 1; i <= n; i++) a[i] = od[i]; mod = median(a, n)
    for (i = 1; i <= n; i++) a[i] = pd[i]; mpd = median(a, n)
    printf "own cost of %d s of stereo noise at 48 kHz, CPU seconds, medians of %d rounds:\n", s, n
    printf "flanger: ours %.3f, Calf Flanger %.3f; ratio %.2f (%.2f..%.2f)\n", mof, mpf, fr, flo, fhi
    printf "delay:   ours %.3f, Calf VintageDelay %.3f; ratio %.2f (%.2f..%.2f)\n", mod, mpd, dr, dlo, dhi
}' "$work/rows"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
