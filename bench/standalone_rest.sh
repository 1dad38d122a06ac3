#!/bin/sh
# The standalone program at rest as a new user meets it: a private virtual display, a fresh home
# folder (default settings: art on, levels shown), no sound device. Prints the share of one core that
# each of its busy threads takes over a while of rest, read from /proc, with the load average, and
# keeps a screenshot (build/standalone-rest.png).
#   sh bench/standalone_rest.sh [seconds to measure, default 10] [screen, default 1920x1080]
set -e
cd "$(dirname "$0")/.."
seconds="${1:-10}"
screen="${2:-1920x1080}"
program="$PWD/build/tormivex2_artefacts/Release/Standalone/tormivex2"
work=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
display=""
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1
HOME="$work/home" DISPLAY="$display" XDG_CONFIG_HOME="$work/home/.config" "$program" > "$work/app.log" 2>&1 &
app=$!
mkdir -p "$work/home"
sleep 8
ticks=$(getconf CLK_TCK)
snapshot() {
    for t in /proc/$app/task/*; do
        name=$(cat "$t/comm" 2>/dev/null | tr ' ' '_')
        set -- $(sed 's/^.*) //' "$t/stat" 2>/dev/null)
        echo "$(basename "$t") $name $(( ${12} + ${13} ))"
    done
}
snapshot > "$work/before"
sleep "$seconds"
snapshot > "$work/after"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
join "$work/before" "$work/after" 2>/dev/null | awk -v t="$ticks" -v s="$seconds" -v main="$app" '
    { share = 100.0 * ($5 - $3) / t / s; total += share
      if ($1 == main) name = "message thread"; else name = $2
      if (share >= 0.05) printf "  %-24s %6.1f %%\n", name, share }
    END { printf "  %-24s %6.1f %%\n", "whole program", total }'
if command -v import > /dev/null 2>&1; then
    DISPLAY="$display" import -window root build/standalone-rest.png 2>/dev/null || true
elif command -v xwd > /dev/null 2>&1; then
    DISPLAY="$display" xwd -root -silent > build/standalone-rest.xwd 2>/dev/null || true
fi
