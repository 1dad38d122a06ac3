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
// Vocoder: seven knobs in a row with "Mix" under "Octave", the band display ("bands") right of
// them with the readout under it, and Mode, Carrier, Note and Chord along the bottom.
NamedBounds layoutVocoder (Scaled scaled);
// Formant shifter: the tall "Formant" knob with "Link" (linkWidth wide) centred under it, "Pitch"
// and "Mix" beside it and the readout under those two.
NamedBounds layoutThroat (Scaled scaled, int linkWidth);
// Harmonizer: a left column of the boxes ("combo0" ...) and the readout, wrapping into further
// columns where the panel is too low; the four voice frames ("frame0" ...) with their interval,
// level and pan bars; the seven shared bars. Bars are named by suffix.
NamedBounds layoutHarmonizer (Scaled scaled, int panelHeight, int titleBarHeight, float fontHeight,
                              int comboCount);
} // namespace qs::gui
