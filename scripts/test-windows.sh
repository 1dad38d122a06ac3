#!/bin/sh
# Cross-builds the Windows x64 program, bundle and tests, then runs them under wine64: the Windows
# tests (every folder but the POSIX-only ones; the GUI tests with Wine's X11 driver, each shard on
# a virtual display of its own), the command line's info, params and a render against the Linux
# program's, and the program's window at each page against the Linux gallery's pictures
# (scripts/windows-gallery.py). Expects the Linux build in build/ and its gallery.
set -e
cd "$(dirname "$0")/.."
TORMIVEX2_WIN_TESTS=ON sh scripts/build-windows.sh

program=build-win/tormivex2_artefacts/Release/Standalone/tormivex2.exe
bundle=build-win/tormivex2_artefacts/Release/VST3/tormivex2.vst3/Contents/x86_64-win/tormivex2.vst3
fail() { echo "windows check failed: $1" >&2; exit 1; }

# The program and the bundle carry their runtime: no MinGW or codec DLL beside the system's.
for file in "$program" "$bundle"; do
    if x86_64-w64-mingw32-objdump -p "$file" | grep -i "DLL Name:" | grep -iqv \
        -e 'advapi32' -e 'comdlg32' -e 'dxgi' -e 'gdi32' -e 'imm32' -e 'kernel32' -e 'msvcrt' -e 'ole32' \
        -e 'oleaut32' -e 'shell32' -e 'shlwapi' -e 'user32' -e 'version' -e 'wininet' -e 'winmm' -e 'ws2_32' \
        -e 'wsock32' -e 'dbghelp' -e 'opengl32' -e 'psapi'; then
        fail "$file needs DLLs that Windows does not have: $(x86_64-w64-mingw32-objdump -p "$file" | grep 'DLL Name:' | tr -s ' \n' ' ')"
    fi
done

# Wine now and then fails to start a process under load (seen as a run with no output, or a
# program that never started): a failed group runs once more, and fails for good the second time.
ctest --test-dir build-win --no-tests=error --output-on-failure --parallel "$(nproc)" --repeat until-pass:2

linux=build/tormivex2_artefacts/Release/Standalone/tormivex2
out=build-win/wine-checks
rm -rf "$out"
mkdir -p "$out"
# A program that does not end within two minutes counts as failed (timeout's status 124).
run() { timeout 120 sh scripts/wine-run.sh build-win/wine checks "$program" "$@"; }

run --cli info > "$out/info.txt" 2>&1 || fail "info exits with an error"
"$linux" --cli info > "$out/info-linux.txt"
cmp -s "$out/info.txt" "$out/info-linux.txt" || fail "info differs from the Linux program's"

run --cli params --json --seed 7 > "$out/params.json" 2>&1 || fail "params exits with an error"
"$linux" --cli params --json --seed 7 > "$out/params-linux.json"
cmp -s "$out/params.json" "$out/params-linux.json" || fail "params differ from the Linux program's"

settings="--seed 7 --set inputGain=3 --bits 32 --tail 0.5"
run --cli render --in examples/demo-voice.wav --out "$out/render.wav" $settings \
    > "$out/render.txt" 2>&1 || fail "render exits with an error"
"$linux" --cli render --in examples/demo-voice.wav --out "$out/render-linux.wav" $settings > /dev/null
python3 scripts/compare-wav.py "$out/render.wav" "$out/render-linux.wav" 1e-4 ||
    fail "render differs from the Linux render"

# Debian's Python, whose Pillow reads the virtual display.
/usr/bin/python3 scripts/windows-gallery.py || fail "the program's window differs from the Linux editor"
echo "windows checks passed"
