#!/bin/sh
# The standalone program at rest as a new user meets it: a private virtual display, a fresh home
# folder (default settings: art on, levels shown), no sound device. Prints the share of one core and
# the wake-ups a second (voluntary and forced context switches) of each busy thread and of the whole
# program over a while of rest, read from /proc, with the load average, and keeps a screenshot
# (build/standalone-rest.png).
#   sh bench/standalone_rest.sh [seconds to measure, default 10] [screen, default 1920x1080]
# TORMIVEX2_PROGRAM names another build of the program to measure; TORMIVEX2_BEFORE_REST is a
# command run on the display once the window is up, before the rest is measured (such as clicks
# through xdotool that turn the art off).
set -e
cd "$(dirname "$0")/.."
seconds="${1:-10}"
screen="${2:-1920x1080}"
if [ -z "$TORMIVEX2_PRIVATE_DISPLAY" ]; then
    exec sh scripts/private-display.sh --screen "${screen}x24" sh "$0" "$seconds" "$screen"
fi
program="${TORMIVEX2_PROGRAM:-$PWD/build/tormivex2_artefacts/Release/Standalone/tormivex2}"
work=$(mktemp -d)
trap 'kill $app 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$program" > "$work/app.log" 2>&1 &
app=$!
sleep 8
if [ -n "$TORMIVEX2_BEFORE_REST" ]; then
    sh -c "$TORMIVEX2_BEFORE_REST"
    sleep 2
fi
ticks=$(getconf CLK_TCK)
# thread id, name, CPU ticks, context switches
snapshot() {
    for t in /proc/$app/task/*; do
        name=$(tr ' ' '_' < "$t/comm" 2>/dev/null)
        set -- $(sed 's/^.*) //' "$t/stat" 2>/dev/null)
        cpu=$(( ${12} + ${13} ))
        switches=$(awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "$t/status" 2>/dev/null)
        echo "$(basename "$t") $name $cpu $switches"
    done | sort
}
snapshot > "$work/before"
sleep "$seconds"
snapshot > "$work/after"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "  %-24s %8s %10s\n" "" "% core" "wakes/s"
join "$work/before" "$work/after" 2>/dev/null | awk -v t="$ticks" -v s="$seconds" -v main="$app" '
    { share = 100.0 * ($6 - $3) / t / s; wakes = ($7 - $4) / s; total += share; totalWakes += wakes
      if ($1 == main) name = "message thread"; else name = $2
      if (share >= 0.05 || wakes >= 1) printf "  %-24s %8.1f %10.0f\n", name, share, wakes }
    END { printf "  %-24s %8.1f %10.0f\n", "whole program", total, totalWakes }'
if command -v import > /dev/null 2>&1; then
    import -window root build/standalone-rest.png 2>/dev/null || true
elif command -v xwd > /dev/null 2>&1; then
    xwd -root -silent > build/standalone-rest.xwd 2>/dev/null || true
fi
