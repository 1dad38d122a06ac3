#pragma once

#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
// The cabinet panel's own controls ("HPFreq", "HPQ", "HPCascade", "LPFreq", "LPQ", "LPCascade",
// "Volume", "gear") and its meters ("inputMeter", "outputMeter", which end with the dials) for a
// panel of the given size; the frame, switch and strip are the panel scheme's.
NamedBounds layoutCabinet (Scaled scaled, juce::Rectangle<int> panel);
// The panel's own size is its slot's on the Tone page: 515 wide at scale 1 and the dial row with
// a margin under it.
constexpr int cabinetDesignWidth = 515;
int cabinetHeight (Scaled scaled);

// The cabinet advanced panel: 11 columns (low shelf, peaks 1 to 9, high shelf) by 3 rows
// (frequency, gain, Q) of dials ("dial0" to "dial32" in column order, frequency, gain, Q in each),
// the strip ("strip") and the column labels ("label0" to "label10").
juce::Point<int> cabinetAdvancedSize (Scaled scaled);
NamedBounds layoutCabinetAdvanced (Scaled scaled, juce::Point<int> stripSize);
} // namespace qs::gui
