#pragma once

#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
// The controls of the phaser, tremolo and wah panels from the panel scheme's control origin
// (x 2 x 5, y 40), as named rectangles at a UI scale.

// "rate", "range", "feedback", "mix", "mode", "waveform", "stages".
NamedBounds layoutPhaser (Scaled scaled);
// "rate", "depth", "waveform".
NamedBounds layoutTremolo (Scaled scaled);
// "position", "range", "resonance", "mix": the range knob overlaps the position bar by 10 units
// on its left and the resonance bar on its right, so that the three read as one pedal.
NamedBounds layoutWah (Scaled scaled);

// "rate", "feedback", "filter", "mix", "spillover"; the filter section takes the size it reports
// for itself (filterSize).
NamedBounds layoutDelay (Scaled scaled, juce::Point<int> filterSize);
// "rate", "range", "feedback", "mix", "mode", "waveform".
NamedBounds layoutFlanger (Scaled scaled);

// The phaser's waveform box shows only in the normal mode: hidden for the barberpole items (ids 2
// and 3), shown for any other id, no selection (0) included.
bool phaserShowsWaveformForModeId (int modeId) noexcept;
// The flanger's likewise.
inline bool flangerShowsWaveformForModeId (int modeId) noexcept
{
    return phaserShowsWaveformForModeId (modeId);
}
} // namespace qs::gui
