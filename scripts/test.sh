#!/bin/sh
# Installs what is missing, checks the formatting, builds, and runs every test (GUI tests under a
# virtual display); then cross-builds for Windows and runs the Windows tests under wine64.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sh scripts/check-format.sh
sh scripts/build.sh
xvfb-run -a ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The editor window at each tab, for looking at.
sh scripts/editor-gallery.sh

sh scripts/test-windows.sh
