#!/bin/sh
# How long the standalone program's close button takes to end it after a minute of use, as a new
# user meets it: each run has a private virtual display (1920 x 1080), a fresh home folder and no
# sound device; it records a loop, opens and closes a modulator window, chooses 200 % (the window
# takes what fits), rests until a minute has passed, and then presses the close button, every
# other run with a modulator window open. Prints each close's time from the press to the
# program's end, and the slowest.
#   sh bench/close_time.sh [closes, default 20] [runs at once, default 2]
# CLOSE_TIME_PROGRAM names another build of the program; CLOSE_TIME_STACKS=prefix writes each
# run's threads' stacks 0.3 s after the press to prefix.<pid>.
set -e
cd "$(dirname "$0")/.."
if [ "$1" = "--inside" ]; then
    # One run, inside its private display: $2 the home folder, $3 1 to close with a modulator
    # window open.
    program="${CLOSE_TIME_PROGRAM:-$PWD/build/tormivex2_artefacts/Release/Standalone/tormivex2}"
    export HOME="$2" XDG_CONFIG_HOME="$2/.config"
    # Ctrl + click as a hand makes it: the key down before the button, both held a moment.
    ctrl_click() {
        xdotool mousemove "$1" "$2"
        sleep 0.3
        xdotool keydown ctrl
        sleep 0.2
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
        sleep 0.2
        xdotool keyup ctrl
    }
    start=$(date +%s)
    "$program" >"$HOME/app.log" 2>&1 &
    app=$!
    window=$(xdotool search --sync --name '^tormivex2$' | head -1)
    sleep 6
    # The first window is at scale 1: the looper's record button, a knob of the Pre page.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    left=$X top=$Y
    record_x=$((left + 69)) record_y=$((top + 808))
    knob_x=$((left + 491)) knob_y=$((top + 235))
    xdotool mousemove "$record_x" "$record_y" click 1
    sleep 4
    xdotool mousemove "$record_x" "$record_y" click 1
    sleep 1
    ctrl_click "$knob_x" "$knob_y"
    sleep 2
    xdotool key Escape
    sleep 1
    # The settings' scale box, 200 %.
    xdotool mousemove $((left + 1356)) $((top + 80)) click 1
    sleep 1
    xdotool mousemove $((left + 781)) $((top + 497)) click 1
    sleep 1
    xdotool key Down Down Down Return
    sleep 2
    xdotool key Escape
    sleep 1
    while [ $(($(date +%s) - start)) -lt 60 ]; do sleep 1; done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    if [ "$3" = 1 ]; then
        # The Pre page filter's knob at the scale taken (the window's frame is drawn at scale 1):
        # its modulator window opens clear of the close button.
        scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", (w - 8) / 1453 }')
        kx=$(awk -v l="$X" -v s="$scale" 'BEGIN { printf "%d", l + 4 + 86 * s }')
        ky=$(awk -v t="$Y" -v s="$scale" 'BEGIN { printf "%d", t + 60 + 190 * s }')
        ctrl_click "$kx" "$ky"
        sleep 2
        # The modulator window is a window of its own, larger than a tooltip; the display has
        # only the program's windows.
        shown=0
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(WIDTH|HEIGHT)=' | sed 's/^/M/')"
            [ "$MWIDTH" -gt 600 ] && [ "$MHEIGHT" -gt 600 ] && shown=$((shown + 1))
        done
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ -n "$CLOSE_TIME_SHOT" ] && "$CLOSE_TIME_SHOT" "$HOME/shot.ppm"
    fi
    xdotool mousemove $((X + WIDTH - 20)) $((Y + 15))
    sleep 0.5
    pressed=$(date +%s%N)
    xdotool click 1
    if [ -n "$CLOSE_TIME_STACKS" ]; then
        # What the program waits for a moment after the press (the attach itself takes time).
        sleep 0.3
        gdb -p "$app" -batch -ex "thread apply all bt 12" >"$CLOSE_TIME_STACKS.$$" 2>&1 || true
    fi
    waited=0
    while kill -0 "$app" 2>/dev/null && [ "$waited" -lt 500 ]; do
        sleep 0.01
        waited=$((waited + 1))
    done
    if kill -0 "$app" 2>/dev/null; then
        echo "still running 5 s after the press${shown:+ ($shown large windows shown)}"
        kill "$app"
    else
        echo "$(( ($(date +%s%N) - pressed) / 1000000 )) ms${shown:+ ($shown large windows shown)}"
    fi
    wait "$app" 2>/dev/null || true
    exit 0
fi

closes="${1:-20}"
together="${2:-2}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
run=0
while [ "$run" -lt "$closes" ]; do
    batch=0
    while [ "$batch" -lt "$together" ] && [ "$run" -lt "$closes" ]; do
        mkdir -p "$work/home$run"
        open=$((run % 2))
        (sh scripts/private-display.sh --screen 1920x1080x24 sh "$0" --inside "$work/home$run" "$open" \
            >"$work/result$run" 2>&1 || echo "run failed" >>"$work/result$run") &
        run=$((run + 1))
        batch=$((batch + 1))
    done
    wait
done
i=0
while [ "$i" -lt "$closes" ]; do
    state="shut"
    [ $((i % 2)) = 1 ] && state="open"
    echo "close $((i + 1)), modulator window $state: $(tail -1 "$work/result$i")"
    i=$((i + 1))
done | tee "$work/all"
echo "slowest: $(grep -o '[0-9]* ms' "$work/all" | sort -n | tail -1)"
