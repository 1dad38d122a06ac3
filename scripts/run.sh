#!/bin/sh
# Installs what is missing, builds, and starts the standalone program.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/build.sh
exec ./build/tormivex2_artefacts/Release/Standalone/tormivex2 "$@"
