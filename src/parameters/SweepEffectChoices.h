#pragma once

#include <juce_core/juce_core.h>

namespace qs::core
{
// Choice lists shared by the phasers and flangers.
juce::StringArray getSweepWaveformNames();
juce::StringArray getSweepModeNames();
} // namespace qs::core
