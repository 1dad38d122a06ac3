#!/bin/sh
# Configures and builds everything (standalone program, VST3 bundle, tests, benchmarks) in build/;
# a warning in our own code fails the build.
set -e
cd "$(dirname "$0")/.."
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORMIVEX2_WERROR=ON $launcher
cmake --build build --parallel "${TORMIVEX2_JOBS:-$(nproc)}"
