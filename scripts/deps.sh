#!/bin/sh
# Installs what a fresh Debian 12 machine lacks to build, run and test tormivex2 (Ardour hosts the
# bundle in a test), or, given package names, what it lacks of those.
set -e
packages="${*:-juce-modules-source cmake ninja-build pkg-config g++ libgtest-dev libgmock-dev libbenchmark-dev
 libmuparser-dev libebur128-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libasound2-dev
 libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
 libgl1-mesa-dev libcurl4-openssl-dev xvfb xauth clang-format-14 python3 ardour}"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends $missing
fi
