#pragma once

#include "parameters/ParameterList.h"

namespace qs::core
{
// High-pass, low-pass and mid-peak filter of one filter instance.
void addFilterParameters (ParameterList& list, const juce::String& prefix);
} // namespace qs::core
