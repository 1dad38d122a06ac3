#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// The instance's random seed, 0 to 999999; not automatable.
std::unique_ptr<juce::RangedAudioParameter> makeSeedParameter();
} // namespace qs::core
