#pragma once

#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
// The voice panels' own controls, placed after the frame, switch, strip and meters. Knobs are
// named by their suffix.

// Doubler: two rows of six knobs, Style right of them and Mono-safe at the bottom right;
// monoSafeWidth is the switch's width for its text.
NamedBounds layoutDoubler (Scaled scaled, int panelWidth, int monoSafeWidth);
// Air: the exciter's three columns and "Harmonics" with "Listen" under it, the divider, the air
// shelf's two columns and "AirGain" with "Shape" under it, and the readout to the right.
NamedBounds layoutAir (Scaled scaled, int panelWidth);
// De-esser: two rows of six knobs, the three boxes in a column right of them, the reduction text
// under the boxes and the bar beside them.
NamedBounds layoutDeEsser (Scaled scaled);
// Breath control: two rows of four knobs ("Target" on "Reduction"), the boxes in columns of as many
// as fit above the knobs' bottom, the text under the last box and the bar right of the last column;
// "repaint" covers text and bar.
NamedBounds layoutBreathControl (Scaled scaled, int comboCount);
} // namespace qs::gui
