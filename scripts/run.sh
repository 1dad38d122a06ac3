#!/bin/sh
# Installs what is missing, builds, and runs the program: without arguments it renders the demo
# voice through the example sound (examples/demo-sound.tormivex2preset, made by
# scripts/demo-sound.sh) on the command line and prints the report; with arguments it starts the
# program with them (for instance no "--cli" for the standalone window).
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
if [ "$#" -gt 0 ]; then
    exec "$program" "$@"
fi
mkdir -p out
sound=examples/demo-sound.tormivex2preset
echo "sound: $sound (pitch correction a fourth up, doubler, reverb)"
exec "$program" --cli render --preset "$sound" --in examples/demo-voice.wav --out out/demo-render.wav
