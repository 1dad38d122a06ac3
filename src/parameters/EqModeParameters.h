#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// An EQ slot's switch, which of its two EQs runs, and its FFT mode (prefix "eq1", "eq2").
void addEqModeParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
