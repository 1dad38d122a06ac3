#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The fifteen parameters of one compressor under a prefix ("comp" gives compThreshold, "Comp Threshold").
void addCompressorParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
