#!/bin/sh
# Makes resources/UiFont.ttf, the embedded user-interface font: DejaVu Sans cut down to Latin-1 and
# the few symbols the user interface shows. Needs Debian's fonts-dejavu-core and python3-fonttools.
set -e
cd "$(dirname "$0")/../.."
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    --unicodes="U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-2019,U+201C-201D,U+2022,U+2026,U+2190-2193,U+2212,U+221E,U+2248,U+2264-2265,U+25B2,U+25B6,U+25BC,U+25C0" \
    --layout-features='kern' --name-IDs='*' --name-legacy --name-languages='*' --no-hinting \
    --output-file=resources/UiFont.ttf
