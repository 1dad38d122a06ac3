#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The controls of the phaser, tremolo and wah panels, placed from the frame's control origin; pure
// functions of the look and feel's scale and metrics.
struct PhaserLayout
{
    juce::Rectangle<int> rate, range, feedback, mix, mode, waveform, stages;
};
PhaserLayout layoutPhaser (const qsCustomLookAndFeel* lookAndFeel);

struct TremoloLayout
{
    juce::Rectangle<int> rate, depth, waveform;
};
TremoloLayout layoutTremolo (const qsCustomLookAndFeel* lookAndFeel);

// The range knob overlaps the position bar by 10 units on its left and the resonance bar on its
// right, so that the three read as one pedal.
struct WahLayout
{
    juce::Rectangle<int> position, range, resonance, mix;
};
WahLayout layoutWah (const qsCustomLookAndFeel* lookAndFeel);

// The phaser's waveform box shows only in the normal mode: hidden for the barberpole items (ids 2
// and 3), shown for any other id, no selection (0) included.
bool phaserShowsWaveformForModeId (int modeId) noexcept;
} // namespace qs::gui
