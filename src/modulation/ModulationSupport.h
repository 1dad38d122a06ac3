#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_core/juce_core.h>

namespace qs::modulation
{
// Short names of the LFO waveforms, by waveform number.
juce::StringArray getLfoWaveformNames();

// Whether two steps are equal within 0.001 in every value, with the same split count.
bool nearlyEqualStep (const ModulationStep& a, const ModulationStep& b) noexcept;

// Moves the step node curve later by a fraction of the cycle, wrapping at its end. Returns false
// (and leaves the curve alone) when the shifted curve would need more nodes than there are.
bool shiftStepNodes (ModulationSettings& settings, float shift);
} // namespace qs::modulation
