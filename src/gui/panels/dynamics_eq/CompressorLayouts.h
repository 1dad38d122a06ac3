#pragma once

#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
// The compressor panel's own controls ("crossover", "multiband", "band", "solo", "bandStrip",
// "Threshold", "Ratio", "Attack", "Release", "Makeup", "autoLabel", "autoAttack", "autoRelease",
// "autoMakeup", "gear") for a panel of the given size; the frame, switch, strip and meters are the
// panel scheme's.
NamedBounds layoutCompressor (Scaled scaled, juce::Rectangle<int> panel, int bandStripHeight);

// The compressor advanced panel's size for a strip of the given height, and its strip and six
// dials ("strip", "dial0" to "dial5").
juce::Point<int> compressorAdvancedSize (Scaled scaled);
NamedBounds layoutCompressorAdvanced (Scaled scaled, juce::Point<int> stripSize);
} // namespace qs::gui
