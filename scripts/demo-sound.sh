#!/bin/sh
# Makes the example sound examples/demo-sound.tormivex2preset with the program's "save" from a few
# settings a listener hears at once: pitch correction (hard, a fourth up), a doubler and a reverb.
# With --check it fails when the kept file differs from what "save" makes now. Expects the build.
set -e
cd "$(dirname "$0")/.."
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
kept=examples/demo-sound.tormivex2preset
save() {
    "$program" --cli save --out "$1" \
        --set atuneEnabled=on --set atuneSpeed=0 --set atuneTranspose=5 --set atuneFormant=1 \
        --set dblEnabled=on --set dblMix=0.6 \
        --set reverbEnabled=on --set reverbMix=0.35 --set reverbRoomSize=0.8 > /dev/null
}
if [ "${1:-}" = "--check" ]; then
    fresh=build/demo-sound-check.tormivex2preset
    save "$fresh"
    if ! cmp -s "$fresh" "$kept"; then
        echo "$kept differs from what \"save\" makes now: run sh scripts/demo-sound.sh and commit the file" >&2
        exit 1
    fi
    echo "$kept is what \"save\" makes now"
else
    save "$kept"
    echo "made $kept"
fi
