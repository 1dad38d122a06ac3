#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The multiband part of a compressor stage: mode, two crossovers, three band compressors with their
// output and solo, and the master compressor.
void addMultibandCompressorParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
