#!/bin/sh
# Installs what is missing, checks the formatting and the example sound, builds, runs every test
# (GUI tests under a virtual display), draws the editor gallery and hosts the bundle in Ardour; then
# cross-builds for Windows and runs the Windows tests under wine64. Each step prints its name and
# time and has its own time limit in seconds, about twice what it takes on a cold 8-core machine (the
# two builds' more, for a machine busy with other work), so a hung tool fails its step well within
# CI's 90 minutes.
set -e
cd "$(dirname "$0")/.."

done_steps=""
started=$(date +%s)
child=""
# The timeout runs in a process group of its own, which an interrupt of this script must reach.
trap '[ -z "$child" ] || kill -TERM "$child" 2>/dev/null; exit 130' INT TERM
step() { # <name> <limit> <command...>
    name=$1 limit=$2
    shift 2
    echo "== $name (limit $limit s)"
    begin=$(date +%s)
    status=0
    timeout -k 30 "$limit" "$@" &
    child=$!
    wait "$child" || status=$?
    child=""
    took=$(($(date +%s) - begin))
    if [ "$status" -ne 0 ]; then
        if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ "$took" -ge "$limit" ]; }; then
            echo "== $name: TIMED OUT after $took s (limit $limit s)"
        else
            echo "== $name: FAILED with status $status after $took s"
        fi
        echo "== passed before it:${done_steps%,}"
        exit 1
    fi
    echo "== $name: passed in $took s"
    done_steps="$done_steps $name ${took}s,"
}

step deps 900 sh scripts/deps.sh
step format 180 sh scripts/check-format.sh
step build 2400 sh scripts/build.sh
# Every step that runs the program, the bundle or the tests does so on a virtual display of its own
# or on none (JUCE's X11 code connects to ":0.0" when DISPLAY is unset). It runs with a decoy server
# at :0 (scripts/decoy-display.py), which fails the step if anything reaches it.
decoy="python3 scripts/decoy-display.py"
step demo-sound 60 $decoy sh scripts/demo-sound.sh --check
# Tests that move the display's one pointer disturb a real drag on a display they share, and tests
# that read the screen back, click outside a window or type into a field that must keep the keyboard
# focus see other tests' windows on it: they run one at a time on a display of their own after the
# others.
pointer_tests='^(Gallery|GradientButton|ReorderDragHelper|ScreenCapture|WindowPicture|PointerPosition|EditorOnScreen|ColourPicker|ModulationCallOut|ParametricEQBandEditor|FormulaEditorPanel)\.'
step linux-tests 900 $decoy xvfb-run -a ctest --test-dir build --output-on-failure --parallel "$(nproc)" -E "$pointer_tests"
step linux-pointer-tests 180 $decoy xvfb-run -a ctest --test-dir build --output-on-failure --no-tests=error -R "$pointer_tests"
# The editor window at each tab, for looking at.
step editor-gallery 300 $decoy sh scripts/editor-gallery.sh
step ardour-host 300 $decoy python3 scripts/test-ardour.py
step windows-build 2400 sh scripts/build-windows.sh
step windows-tests 1200 $decoy sh scripts/test-windows.sh
echo "== all steps passed in $(($(date +%s) - started)) s:${done_steps%,}"
