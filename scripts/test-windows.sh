#!/bin/sh
# Cross-builds the Windows x64 program, bundle and platform tests, then runs them under wine64: the
# platform tests, the command line (usage, info, params) and a render that must match the Linux
# program's render of the same input within float error. Expects the Linux build in build/.
set -e
cd "$(dirname "$0")/.."
TORMIVEX2_WIN_TESTS=ON sh scripts/build-windows.sh

export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-$(dirname "${TORMIVEX2_WIN_PREFIX:-/work/.win-deps/prefix}")/wineprefix}"
wine=/usr/lib/wine/wine64
# A wine session left from an earlier run may be tied to a virtual display that is gone.
/usr/lib/wine/wineserver -k 2>/dev/null || true
program=build-win/tormivex2_artefacts/Release/Standalone/tormivex2.exe
[ -f build-win/tormivex2_artefacts/Release/VST3/tormivex2.vst3/Contents/x86_64-win/tormivex2.vst3 ]

xvfb-run -a ctest --test-dir build-win --output-on-failure

out=build-win/wine-checks
mkdir -p "$out"
fail() { echo "windows check failed: $1" >&2; exit 1; }
# A program that does not end within two minutes counts as failed (timeout's status 124).
run() { timeout 120 "$wine" "$program" "$@"; }

run --cli help > "$out/usage.txt" 2>&1 || true
grep -q "^usage: .*tormivex2 --cli <command>" "$out/usage.txt" || fail "usage text"

run --cli info > "$out/info.txt" 2>&1 || fail "info exits with an error"
grep -q "^tormivex2 2.21" "$out/info.txt" || fail "info text"

run --cli params --json > "$out/params.json" 2>&1 || fail "params exits with an error"
./build/tormivex2_artefacts/Release/Standalone/tormivex2 --cli params --json > "$out/params-linux.json"
cmp -s "$out/params.json" "$out/params-linux.json" || fail "params differ from the Linux program's"

settings="--seed 7 --set inputGain=3 --bits 32 --tail 0.5"
run --cli render --in examples/demo-voice.wav --out "$out/render.wav" $settings \
    > "$out/render.txt" 2>&1 || fail "render exits with an error"
./build/tormivex2_artefacts/Release/Standalone/tormivex2 --cli render --in examples/demo-voice.wav \
    --out "$out/render-linux.wav" $settings > /dev/null
python3 scripts/compare-wav.py "$out/render.wav" "$out/render-linux.wav" 1e-4 || fail "render differs from the Linux render"
/usr/lib/wine/wineserver -w
echo "windows checks passed"
