#!/bin/sh
# Fails when a C++ file of the tree differs from what clang-format-14 makes of it (.clang-format).
set -e
cd "$(dirname "$0")/.."
git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' |
    xargs clang-format-14 --dry-run --Werror
