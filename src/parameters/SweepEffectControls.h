#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The rows that phasers and flangers share, from the waveform to the rate link: waveform, mode,
// switch, free rates per side (rateStart to rateEnd Hz, default 1), tempo sync, note values per side
// and the rate link.
void appendSweepControls (ParameterList& list, const juce::String& prefix, const juce::String& head,
                          float rateStart, float rateEnd);
} // namespace qs::core
