#!/bin/sh
# Writes the editor window at each tab (scales 1 and 2) into build/gallery/editor: pre.png,
# tone.png, post.png, input.png and their @2x forms, rendered from the editor the program creates.
set -e
cd "$(dirname "$0")/.."
xvfb-run -a build/tests/tormivex2_tests --gtest_filter='EditorGallery.*' --gtest_brief=1
ls build/gallery/editor
