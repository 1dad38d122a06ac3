#!/bin/sh
# Installs what is missing, builds, and runs the program: without arguments it renders the demo
# voice through the default sound on the command line and prints the report; with arguments it
# starts the program with them (for instance no "--cli" for the standalone window).
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh
program=./build/tormivex2_artefacts/Release/Standalone/tormivex2
if [ "$#" -gt 0 ]; then
    exec "$program" "$@"
fi
mkdir -p out
exec "$program" --cli render --in examples/demo-voice.wav --out out/demo-render.wav
